#include "construction/PendingSteps.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "core/base/Messages.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"

bool BeginClickWait(TFormMainMap& Window, int Code)
{
    if (Window.FWaitClick) {
        EndClickWait(Window);
        return false;
    }
    Window.FPendingOp = Code;
    Window.FWaitClick = true;
    Window.SendToMain(WM_MAIN_SET_TOOL, mtClickWait);
    return true;
}

bool BeginSelectionWait(TFormMainMap& Window, int Code)
{
    if (Window.FWaitSelection) {
        EndSelectionWait(Window);
        return false;
    }
    Window.FPendingOp = Code;
    Window.FWaitSelection = true;
    Window.SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
    return true;
}

void EndClickWait(TFormMainMap& Window)
{
    Window.FWaitClick = false;
    if (CurrentMapTool == mtClickWait)
        Window.SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
}

void EndSelectionWait(TFormMainMap& Window)
{
    Window.FWaitSelection = false;
}

void BeginPolygonNodeClick(TFormMainMap& Window, int Code, const QString& NotRegion, const QString& Hint)
{
    if (Window.FWaitClick) {
        EndClickWait(Window);
        return;
    }
    TWindowLayers layers(Window);
    TMapXLayer* layer = EditableLayerRecord(layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(Window, layer->Name, 1, selected))
        return;
    const engine::Feature object = selected.Item(1);
    if (object.Type() != engine::FeatureType::Region) {
        ShowWarning(NotRegion);
        return;
    }
    if (object.Parts().Count() == 0) {
        ShowWarning(QStringLiteral("Объект не имеет полигонов."));
        return;
    }
    if (!LayerAdmitsTool(*layer, mtPolygon))
        return;
    ShowLearnHint(Window, Hint);
    Window.FOperationTarget = object;
    BeginClickWait(Window, Code);
}
