#include "app/mapwindow/WindowLayers.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapViewRoutines.h"

TMapXLayerList& TWindowLayers::LayerRecords()
{
    return Window_.FLayers;
}

engine::Map& TWindowLayers::Map() const
{
    return Window_.Map();
}

void TWindowLayers::BeginUpdate()
{
    Window_.BeginUpdate();
}

void TWindowLayers::EndUpdate()
{
    Window_.EndUpdate();
}

qintptr TWindowLayers::SendToMain(unsigned Msg, qintptr LParam)
{
    return Window_.SendToMain(Msg, LParam);
}

QString TWindowLayers::EditableLayerName()
{
    return Window_.GetEditableLayerName();
}

QString TWindowLayers::SelectionLayerName()
{
    return Window_.GetSelectedLayerName();
}

void TWindowLayers::SelectionChanged()
{
    Window_.UpdateSelectionInfo(false);
}

void TWindowLayers::ReleaseAnalysisTarget()
{
    Window_.SetAnalysisTarget(0);
}

void TWindowLayers::BeginLongOperation(int Max, bool SkipSmall)
{
    Window_.BeginLongOperation(Max, SkipSmall);
}

bool TWindowLayers::StepLongOperation()
{
    return Window_.StepLongOperation();
}

void TWindowLayers::EndLongOperation()
{
    Window_.EndLongOperation();
}

void TWindowLayers::ShowObjectsIn(const engine::Rectangle& Bounds)
{
    Window_.SavePreviousView();
    try {
        if (Window_.FLockedScale != -1)
            CenterMapOnRect(Window_.Map(), Bounds);
        else
            ZoomToRect(Window_.Map(), Bounds);
    } catch (const std::exception&) {
        // The objects are made; a view that cannot move stays where it was.
    }
}

std::function<void(TFormMainMap&)> OnWindowLayers(std::function<void(MapLayersHost&)> Routine)
{
    return [Routine = std::move(Routine)](TFormMainMap& Window) {
        TWindowLayers layers(Window);
        Routine(layers);
    };
}
