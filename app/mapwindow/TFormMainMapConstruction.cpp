// The construction commands of a map window: they act on the reference points and the pending
// constructed object through the window's own object events.
#include "app/mapwindow/TFormMainMap.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"

namespace {
bool ConstructionToolCurrent()
{
    return ToolKind(CurrentMapTool) == TMapToolKind::Construction;
}
} // namespace

void TFormMainMap::CancelLastPoint()
{
    if (!ConstructionToolCurrent() || FPoints.isEmpty())
        return;
    const qsizetype n = FPoints.size();
    if (n >= 1 && n <= 4)
        RemovePreview(FPointMarkers[n - 1]);
    FPoints.removeLast();
}

void TFormMainMap::RestorePreviousPoints()
{
    if (!ConstructionToolCurrent() || FPrevPoints.isEmpty())
        return;
    FPoints = FPrevPoints;
    FDrawing = true;
    SendObjectEvent(oeToolUsed);
}

void TFormMainMap::SaveConstruction()
{
    if (!ConstructionToolCurrent() || !FPendingObject)
        return;
    SendObjectEvent(oeFinish);
}

void TFormMainMap::CancelConstruction()
{
    if (!ConstructionToolCurrent() || !FPendingObject)
        return;
    RemovePreview(FPendingObject);
    FPendingFeature.reset();
}
