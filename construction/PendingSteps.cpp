/*
 * Keeps the first half of a two-step operation in the map window: the pending code and one flag
 * for each kind of wait. The begin functions work as toggles, so their result tells whether a wait
 * started or was cancelled. Code and flag are set before the tool message is sent, so its handler
 * already finds the wait recorded.
 */
#include "construction/PendingSteps.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "core/base/Messages.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"

bool BeginClickWait(MapWindowContext& Window, int Code)
{
    if (Window.WaitingForClick()) {
        EndClickWait(Window);
        return false;
    }
    Window.SetPendingOperation(Code);
    Window.SetWaitingForClick(true);
    Window.SendToMain(WM_MAIN_SET_TOOL, mtClickWait);
    return true;
}

bool BeginSelectionWait(MapWindowContext& Window, int Code)
{
    if (Window.WaitingForSelection()) {
        EndSelectionWait(Window);
        return false;
    }
    Window.SetPendingOperation(Code);
    Window.SetWaitingForSelection(true);
    Window.SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
    return true;
}

void EndClickWait(MapWindowContext& Window)
{
    Window.SetWaitingForClick(false);
    if (CurrentMapTool == mtClickWait)
        Window.SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
}

void EndSelectionWait(MapWindowContext& Window)
{
    Window.SetWaitingForSelection(false);
}

void BeginPolygonNodeClick(MapWindowContext& Window, int Code, const QString& NotRegion, const QString& Hint)
{
    // Tested before the selection, so a wait can be cancelled whatever is selected by then.
    if (Window.WaitingForClick()) {
        EndClickWait(Window);
        return;
    }
    MapLayersHost& layers = Window;
    TMapXLayer* layer = EditableLayerRecord(layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(Window, layer->Name, 1, selected))
        return;
    const engine::Feature object = selected.Item(1);
    if (object.Type() != engine::FeatureType::Region) {
        ShowWarning(NotRegion);
        return;
    }
    // The second step works on a node, so a region without parts is refused before the wait
    // starts.
    if (object.Parts().Count() == 0) {
        ShowWarning(QStringLiteral("Объект не имеет полигонов."));
        return;
    }
    if (!LayerAdmitsTool(*layer, mtPolygon))
        return;
    ShowLearnHint(Window, Hint);
    // Stored before the wait begins, so the second step finds its object even if the selection
    // changes meanwhile.
    Window.OperationTarget() = object;
    BeginClickWait(Window, Code);
}
