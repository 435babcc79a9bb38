// The map window as the main window sees it: the document openers, the edit switches the main
// window puts on every window, and the factory through which the main window makes map windows.
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ConstructionToolBranch.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/SnapshotMoveBranch.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/ZoneToolBranch.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"

#include <QLabel>

namespace {

int NodeEditMode()
{
    return 2 | (SnapNodeMoveDublicate ? 4 : 0) | (SnapNodeDelDublicate ? 8 : 0);
}

} // namespace

// The workspace readers and writer live with the documents, which install them at start.
bool TFormMainMap::OpenWorkspace(const QString& File, int& WindowNumber)
{
    if (const auto& open = MapWindowHooks().OpenWorkspace)
        return open(*this, File, WindowNumber);
    return ReportMissingEntry("OpenWorkspace");
}

bool TFormMainMap::OpenMapInfoWorkspace(const QString& File, int& WindowNumber)
{
    if (const auto& open = MapWindowHooks().OpenMapInfoWorkspace)
        return open(*this, File, WindowNumber);
    return ReportMissingEntry("OpenMapInfoWorkspace");
}

bool TFormMainMap::WriteWorkspace(const QString& FileName)
{
    if (const auto& write = MapWindowHooks().WriteWorkspace)
        return write(*this, FileName);
    return ReportMissingEntry("WriteWorkspace", false); // the caller shows the reason
}

void TFormMainMap::ClearReadOnly(const QStringList& Files)
{
    for (TMapXLayer* rec : FLayers) {
        if (!rec)
            continue;
        for (const QString& file : Files)
            if (rec->FileName.compare(file, Qt::CaseInsensitive) == 0)
                rec->ReadOnly = false;
    }
}

void TFormMainMap::SetShowNodes(int Mode)
{
    if (Mode == 1) {
        Map().SetFeatureEditMode(NodeEditMode());
        DefaultFeatureEditMode = 2;
    } else if (Mode == 0) {
        Map().SetFeatureEditMode(1);
        DefaultFeatureEditMode = 1;
    }
}

void TFormMainMap::ReapplyNodeOptions()
{
    if (DefaultFeatureEditMode == 2)
        Map().SetFeatureEditMode(NodeEditMode());
}

void TFormMainMap::SetNodeSnap(int Mode)
{
    if (Mode == 0 || Mode == 1)
        Map().SetSnapToNodeSupport(Mode == 1);
}

void TFormMainMap::SetNodeAdding(int Mode)
{
    if (Mode == 1) {
        Map().SetFeatureEditMode(66);
        DefaultFeatureEditMode = 64;
        LabelSnapAddNode->setVisible(true);
    } else if (Mode == 0) {
        Map().SetFeatureEditMode(NodeEditMode());
        DefaultFeatureEditMode = 2;
        LabelSnapAddNode->setVisible(false);
    }
}

void TFormMainMap::SetZoomLock(int Mode)
{
    engine::Map& map = Map();
    // The wheel is the view's own zoom: off while the scale is locked.
    if (Mode == 1) {
        FLockedScale = map.PaperWidth() > 0 ? map.Zoom() / map.PaperWidth() : -1;
        map.SetMouseWheelSupport(1);
    } else if (Mode == 0) {
        FLockedScale = -1;
        map.SetMouseWheelSupport(3);
    }
}

void TFormMainMap::InstallFactory()
{
    ChildWindowFactory factory = CurrentChildWindowFactory();
    factory.CreateMapWindow = [](TFormMain* Main) -> MapWindowHost* {
        auto* window = new TFormMainMap(Main);
        return window;
    };
    InstallChildWindowFactory(factory);
    // The object-process branches of the constructions, the zone tools and the snapshot moves.
    InstallConstructionToolBranch();
    InstallZoneToolBranch();
    InstallSnapshotMoveBranch();
    // The window's own routines behind the main window's command entries.
    TMapWindowHooks& hooks = MapWindowHooks();
    // The table dialog of the command has asked before an existing table is chosen.
    hooks.CreateBlankLayer =
        OnMapForm([](TFormMainMap& Window, const QString& FileName, int Width, int Position) {
            return Window.CreateBlankLayer(FileName, Width, Position, true);
        });
    // The mouse handlers and the table window reach the object routines through these entries.
    hooks.ShowFeatureProperties =
        OnMapForm([](TFormMainMap& Window, const engine::Feature* Feature, bool AtCursor,
                     bool FromSelection) { Window.ShowFeatureProperties(Feature, AtCursor, FromSelection); });
    hooks.ShowFeatureData =
        OnMapForm([](TFormMainMap& Window, const engine::Feature* Feature, bool AtCursor,
                     bool FromSelection) { Window.ShowFeatureData(Feature, AtCursor, FromSelection); });
    hooks.TakeStyleFromSelection =
        OnMapForm([](TFormMainMap& Window, int Kind) { Window.TakeStyleFromSelection(Kind); });
    hooks.ApplyStyleToSelection = OnMapForm([](TFormMainMap& Window, int Kind, const engine::Style& Style) {
        return Window.ApplyStyleToSelection(Kind, Style);
    });
    hooks.EditSelectionStyle = OnMapForm([](TFormMainMap& Window) { Window.EditSelectionStyle(); });
}
