/*
 * Ties the window's long operation to a scope and moves the view to what an import made.
 */
#include "exchange/in4/ImportWindowSteps.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapViewRoutines.h"

TImportLongOperation::TImportLongOperation(TFormMainMap& Window, int Count) : Window_(Window)
{
    Window_.BeginLongOperation(Count, false);
}

TImportLongOperation::~TImportLongOperation()
{
    Window_.EndLongOperation();
}

void ShowImportedObjects(TFormMainMap& Window, const engine::Rectangle& Bounds)
{
    // Saved before the view moves, so going back returns to the earlier view.
    Window.SavePreviousView();
    if (Window.FLockedScale != -1)
        CenterMapOnRect(Window.Map(), Bounds);
    else
        ZoomToRect(Window.Map(), Bounds);
}
