#include "app/mapwindow/ObjectProcessHooks.h"

#include "app/mapwindow/TFormMainMap.h"

#include <QWidget>

QPointer<QWidget> FormSelectLayer;

TMapWindowHooks& MapWindowHooks()
{
    // The construction control and the layer panel's layer commands are the window's own: their
    // entries call the window's methods.
    static TMapWindowHooks hooks = [] {
        TMapWindowHooks h;
        h.CancelLastPoint = &TFormMainMap::CancelLastPoint;
        h.RestorePreviousPoints = &TFormMainMap::RestorePreviousPoints;
        h.SaveConstruction = &TFormMainMap::SaveConstruction;
        h.CancelConstruction = &TFormMainMap::CancelConstruction;
        h.ShowLayerProperties = &TFormMainMap::ShowLayerProperties;
        h.SetLayerVisible = &TFormMainMap::SetLayerVisible;
        h.SetLayerEditable = &TFormMainMap::SetLayerEditable;
        h.SetLayerSelectable = &TFormMainMap::SetLayerSelectable;
        h.DeleteLayer = &TFormMainMap::DeleteLayer;
        h.MoveLayer = &TFormMainMap::MoveLayer;
        h.RemoveLayerStyleOverride = &TFormMainMap::RemoveLayerStyleOverride;
        h.ShowWholeLayer = &TFormMainMap::ShowWholeLayer;
        h.LayerFrameSelection = &TFormMainMap::LayerFrameSelection;
        return h;
    }();
    return hooks;
}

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
    case TMapToolKind::Drawing:
    case TMapToolKind::TextRotation:
        break;
    }
    return nullptr;
}
