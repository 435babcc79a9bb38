// The map window as the context of the routines above it (MapWindowContext): what is not answered
// from a field in the header.
#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapViewRoutines.h"

void TFormMainMap::SelectionChanged()
{
    UpdateSelectionInfo(false);
}

void TFormMainMap::ReleaseAnalysisTarget()
{
    SetAnalysisTarget(0);
}

void TFormMainMap::ShowObjectsIn(const engine::Rectangle& Bounds)
{
    SavePreviousView();
    try {
        if (FLockedScale != -1)
            CenterMapOnRect(Map(), Bounds);
        else
            ZoomToRect(Map(), Bounds);
    } catch (const std::exception&) {
        // The objects are made; a view that cannot move stays where it was.
    }
}

MainWindowContext* TFormMainMap::MainContext() const
{
    return dynamic_cast<MainWindowContext*>(FMainForm);
}

QList<MapWindowContext*> AllMapContexts()
{
    QList<MapWindowContext*> contexts;
    for (TFormMainMap* window : TFormMainMap::AllWindows())
        contexts << window;
    return contexts;
}
