/*
 * Holds the single hook table shared by the map windows and answers which tool kinds run in an
 * installed branch. The first call to MapWindowHooks fills in the entries that the window class
 * itself implements; other subsystems assign theirs through the returned reference.
 * ReportMissingEntry turns an absent entry into a log line, a message and a false result.
 */
#include "app/mapwindow/ObjectProcessHooks.h"

#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/TFormMainMap.h"

#include "core/base/Messages.h"

#include <QWidget>
#include <QtGlobal>

// QPointer becomes null by itself when the widget is destroyed, so no dangling pointer stays here.
QPointer<QWidget> FormSelectLayer;

bool ReportMissingEntry(const char* Entry, bool ShowBox)
{
    qCritical("map window entry %s is not installed", Entry);
    const QString text = QStringLiteral("Ошибка программы: не установлена процедура \"") +
                         QLatin1String(Entry) + QStringLiteral("\".");
    if (ShowBox)
        ShowError(QStringLiteral("Ошибка"), text);
    LastMessage = text;
    return false;
}

TMapWindowHooks& MapWindowHooks()
{
    // The construction control and the layer panel's layer commands are the window's own: their
    // entries call the window's methods.
    static TMapWindowHooks hooks = [] {
        // Entries not assigned below stay empty, and calling an empty std::function throws, so
        // test an entry before the call.
        TMapWindowHooks h;
        h.CancelLastPoint = OnMapForm(&TFormMainMap::CancelLastPoint);
        h.RestorePreviousPoints = OnMapForm(&TFormMainMap::RestorePreviousPoints);
        h.SaveConstruction = OnMapForm(&TFormMainMap::SaveConstruction);
        h.CancelConstruction = OnMapForm(&TFormMainMap::CancelConstruction);
        h.ShowLayerProperties = OnMapForm(&TFormMainMap::ShowLayerProperties);
        h.SetLayerVisible = OnMapForm(&TFormMainMap::SetLayerVisible);
        h.SetLayerEditable = OnMapForm(&TFormMainMap::SetLayerEditable);
        h.SetLayerSelectable = OnMapForm(&TFormMainMap::SetLayerSelectable);
        h.DeleteLayer = OnMapForm(&TFormMainMap::DeleteLayer);
        h.MoveLayer = OnMapForm(&TFormMainMap::MoveLayer);
        h.RemoveLayerStyleOverride = OnMapForm(&TFormMainMap::RemoveLayerStyleOverride);
        h.ShowWholeLayer = OnMapForm(&TFormMainMap::ShowWholeLayer);
        h.LayerFrameSelection = OnMapForm(&TFormMainMap::LayerFrameSelection);
        return h;
    }();
    return hooks;
}

// Keep in step with Branch: true here tells only the family, and Branch still gives nullptr while
// none is installed.
bool TMapWindowHooks::RunsInBranch(TMapToolKind Kind)
{
    return Kind == TMapToolKind::Construction || Kind == TMapToolKind::RestrictionZone ||
           Kind == TMapToolKind::SnapshotMove;
}

TObjectProcessBranch* TMapWindowHooks::Branch(TMapToolKind Kind) const
{
    switch (Kind) {
    case TMapToolKind::Construction:
        return ConstructionBranch.get();
    case TMapToolKind::RestrictionZone:
        return ZoneBranch.get();
    case TMapToolKind::SnapshotMove:
        return SnapshotMoveBranch.get();
    // Named instead of a default label, so compilers that check enum switches can warn when a new
    // kind is left out.
    case TMapToolKind::Drawing:
    case TMapToolKind::TextRotation:
        break;
    }
    return nullptr;
}
