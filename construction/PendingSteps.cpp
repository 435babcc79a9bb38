#include "construction/PendingSteps.h"

#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"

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
