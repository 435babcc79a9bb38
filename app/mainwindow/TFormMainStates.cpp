// When the main window's commands follow the active child (the triggers of the action rules), the
// switches it puts on every map window, and the two status-bar popups.
#include "app/commands/MenuColumns.h"
#include "app/mainwindow/MainActionStates.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapTools.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"

#include <QAction>
#include <QMenu>

MainActionStates& TFormMain::ActionStates()
{
    return *States_;
}

void TFormMain::UpdateActionStates()
{
    MainActionStates& s = *States_;
    s.SetChild(ActiveChild());
    s.UpdateFileActions();
    s.UpdateDrawActions();
    s.UpdateObjectActions();
    s.UpdateSelectActions();
    RefreshLayerFrame();
    s.RefreshPreLayersState();
    s.UpdateCutObjectAction();
    s.UpdateSaveAction();
    s.UpdateClipboardActions();
    s.UpdateAnalysisActions();
    s.UpdateObjBuildActions();
    s.UpdateGeoBuildActions();
    s.UpdateSearchActions();
    s.UpdateCadastreActions();
    s.UpdateTopoFillAction();
    s.UpdateDmfState();
    s.UpdateUrbanActions();
}

void TFormMain::UpdateTickStates()
{
    MainActionStates& s = *States_;
    s.SetChild(ActiveChild());
    s.UpdateStatusTexts();
    UpdateRuler();
    s.UpdateCutObjectAction();
    s.UpdateSaveAction();
    s.UpdateClipboardActions();
    s.UpdateAnalysisActions();
    // The commands that read the selection (with the constructions) follow on every tick too: a
    // map window ends a run, in which it offers none of them, without a message, and an
    // activation seen during the run must not keep them off after it. The checks of the waiting
    // operations come after them: a waiting command stays enabled.
    UpdateSelectionStates();
    s.UpdatePendingOperationChecks();
    s.UpdateUrbanActions();
}

void TFormMain::UpdateSelectionStates()
{
    MainActionStates& s = *States_;
    s.SetChild(ActiveChild());
    s.UpdateSelectActions();
    s.UpdateObjectActions();
    s.UpdateObjBuildActions();
    s.UpdateGeoBuildActions();
    s.UpdateSearchActions();
    s.UpdateCadastreActions();
    s.UpdateTopoFillAction();
}

void TFormMain::UpdateEditLayerStates()
{
    MainActionStates& s = *States_;
    s.SetChild(ActiveChild());
    s.UpdateDrawActions();
    s.UpdateObjectActions();
    s.UpdateObjBuildActions();
    s.UpdateGeoBuildActions();
    s.UpdateSearchActions();
}

void TFormMain::UpdateRuler()
{
    QWidget* child = ActiveChild();
    switch (WindowKindOf(child)) {
    case wkMap:
        if (auto* map = dynamic_cast<TFormMainMap*>(child))
            SendWindowMessage(this, WM_MAP_RULER, MessageParam(map), CurrentMapTool == mtRuler ? 3 : 0);
        break;
    case wkNone:
    case wkTable:
    case wkSurface3D:
        SendWindowMessage(this, WM_MAP_RULER, 0, 0);
        break;
    default:
        break;
    }
}

// ---- Switches on every map window ----

void TFormMain::SetShowNodes(int Mode)
{
    for (MapWindowHost* map : MapWindows())
        map->SetShowNodes(Mode);
}

void TFormMain::SetNodeSnap(int Mode)
{
    for (MapWindowHost* map : MapWindows())
        map->SetNodeSnap(Mode);
}

void TFormMain::SetNodeAdding(int Mode)
{
    for (MapWindowHost* map : MapWindows())
        map->SetNodeAdding(Mode);
}

void TFormMain::SetZoomLock(int Mode)
{
    for (MapWindowHost* map : MapWindows())
        map->SetZoomLock(Mode);
}

void TFormMain::ReapplyNodeEditMode()
{
    for (TFormMainMap* map : MapForms())
        map->ReapplyNodeOptions();
}

void TFormMain::ReapplyMapSettings()
{
    for (TFormMainMap* map : MapForms())
        map->ApplyMapSettings();
}

// ---- Status-bar popups ----

void TFormMain::PopupMenuMapPointPopup()
{
    const struct {
        const char* Action;
        bool Setting;
    } switches[] = {{"ACT_SETTINGS_NODEROUND", PointCoordRoundToUse},
                    {"ACT_SETTINGS_NODEMOVEDUBLICATE", SnapNodeMoveDublicate},
                    {"ACT_SETTINGS_NODEDELDUBLICATE", SnapNodeDelDublicate}};
    for (const auto& s : switches)
        if (QAction* action = Action(QString::fromLatin1(s.Action))) {
            action->setCheckable(true);
            action->setChecked(s.Setting);
        }
}

void TFormMain::PopupMenuMapLayersPopup()
{
    QWidget* child = ActiveChild();
    const TWindowKind kind = WindowKindOf(child);
    if (child && kind != wkMap && kind != wkTable && kind != wkSurface3D)
        return; // other windows keep what the popup holds
    PopupMenuMapLayers->clear();
    auto* map = dynamic_cast<TFormMainMap*>(child);
    if (!map || kind != wkMap)
        return;
    const QStringList candidates = map->GetEditCandidateLayers();
    QAction* status = Action(QStringLiteral("ACT_MAPINFO_EDITABLE"));
    const QString current = status ? status->text() : QString();
    QList<QAction*> items;
    for (const QString& name : candidates) {
        auto* item = new QAction(name, PopupMenuMapLayers);
        item->setToolTip(name);
        item->setCheckable(true);
        item->setChecked(name == current);
        items << item;
    }
    for (const QString& name : {NoLayerName, QStringLiteral("(выделенный)")}) {
        auto* item = new QAction(name, PopupMenuMapLayers);
        item->setToolTip(name);
        items << item;
    }
    // Only the candidates break into columns of ten; the two last items follow the last one.
    AddMenuColumns(PopupMenuMapLayers, QStringLiteral("EditableLayersGrid"), items,
                   ColumnBreaks(candidates.size(), 10));
    for (QAction* item : std::as_const(items))
        connect(item, &QAction::triggered, this, [this, item] { ACT_EDITLAYERSETExecute(item->toolTip()); });
}

void TFormMain::ACT_EDITLAYERSETExecute(const QString& LayerName)
{
    if (auto* map = dynamic_cast<TFormMainMap*>(ActiveChild()); map && WindowKindOf(map) == wkMap)
        map->MakeLayerEditable(LayerName);
}
