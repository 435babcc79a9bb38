/*
 * Drives the construction tools from one table that gives each tool its point count, markers and
 * operation code. After a click, ToolUsed marks the points held and, once the set is complete,
 * sends the window a finish event; Finish then runs the operation. The drawing state lives in the
 * map window and the tool is read from CurrentMapTool, so the branch itself keeps nothing between
 * events. ToolUsed, Finish and DropVertex ignore a tool that has no row.
 */
#include "app/mapwindow/ConstructionToolBranch.h"

#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"

#include <exception>

namespace {

// Which marker a reference point gets: the numbers "1" and "2", the direction mark "?" or the node
// marker of the recalculation tools.
enum class TMarker { One, Two, Query, Node };

// Markers[i] belongs to reference point i + 1, and entries past Points are filler. Points must not
// exceed 3, the size of Markers, because DropVertex indexes the array by the number of points
// held.
struct TToolRow {
    int Tool;
    int Points; // 0: the tool finishes with its one click
    TMarker Markers[3];
    int Operation;
    bool PointConstruction; // leaves a pending object and the previous points
};

// Empty Markers read as One, so check that Points is not 0 before using them.
const TToolRow ToolRows[] = {
    {ctMiddlePoint, 2, {TMarker::One, TMarker::Two, TMarker::Two}, 25, true},
    {ctAngularNotch, 3, {TMarker::One, TMarker::Two, TMarker::Query}, 27, true},
    {ctLinearNotch, 3, {TMarker::One, TMarker::Two, TMarker::Query}, 28, true},
    {ctPerpendiculars, 3, {TMarker::One, TMarker::Two, TMarker::Query}, 29, true},
    {ctDirectSurvey, 2, {TMarker::One, TMarker::Query, TMarker::Query}, 30, true},
    {ctPolarPoint, 3, {TMarker::One, TMarker::Two, TMarker::Query}, 31, true},
    {ctExtendLine, 0, {}, 33, false},
    {ctParallelShift, 0, {}, 38, false},
    {ctParallelSide, 0, {}, 41, false},
    {ctCircleAtNode, 0, {}, 44, false},
    {ctRecalcShift, 2, {TMarker::Node, TMarker::Node, TMarker::Node}, 48, false},
    {ctRecalcRotate, 3, {TMarker::Node, TMarker::Node, TMarker::Node}, 48, false},
    {ctPointsAtDistance, 2, {TMarker::One, TMarker::Two, TMarker::Two}, 26, true},
    {ctPerpendicularToLine, 2, {TMarker::Node, TMarker::Node, TMarker::Node}, 75, false},
};

const TToolRow* FindRow(int Tool)
{
    for (const TToolRow& row : ToolRows)
        if (row.Tool == Tool)
            return &row;
    return nullptr;
}

// The slot that holds the marker of reference point Index (from 0).
std::optional<engine::Feature>& MarkerSlot(TFormMainMap& W, TMarker Kind, int Index)
{
    // The kind picks the slot, not the position: the second point of ctDirectSurvey is a Query and
    // leaves FPointMarkers[1] unused. Node has no slot of its own and goes by position, so the
    // third point of ctRecalcRotate (index 2) lands in FQueryMarker.
    switch (Kind) {
    case TMarker::One:
        return W.FPointMarkers[0];
    case TMarker::Two:
        return W.FPointMarkers[1];
    case TMarker::Query:
        return W.FQueryMarker;
    case TMarker::Node:
        break;
    }
    return Index < 2 ? W.FPointMarkers[Index] : W.FQueryMarker;
}

const engine::Style& MarkerStyle(const TFormMainMap& W, TMarker Kind)
{
    switch (Kind) {
    case TMarker::One:
        return W.FNumberStyles[0];
    case TMarker::Two:
        return W.FNumberStyles[1];
    case TMarker::Query:
        return W.FNumberStyles[4];
    case TMarker::Node:
        break;
    }
    return W.FNodeStyle;
}

// Marks the reference points 1 .. Count that have no marker yet.
void MarkPoints(TFormMainMap& W, const TToolRow& Row, int Count)
{
    for (int i = 0; i < Count && i < 3 && i < W.FPoints.size(); ++i) {
        std::optional<engine::Feature>& slot = MarkerSlot(W, Row.Markers[i], i);
        // A filled slot is kept, so a call after each click adds just the newest marker and
        // retries one whose creation failed earlier.
        if (slot)
            continue;
        const TMapPoint& p = W.FPoints.at(i);
        try {
            const engine::Feature marker = W.Map().FeatureFactory().CreateSymbol(
                engine::Point(p.X, p.Y), MarkerStyle(W, Row.Markers[i]));
            W.AddPreview(slot, marker);
        } catch (const std::exception&) {
            // A point without its marker still counts.
        }
    }
}

void RemoveMarkers(TFormMainMap& W)
{
    for (auto& marker : W.FPointMarkers)
        W.RemovePreview(marker);
    W.RemovePreview(W.FQueryMarker);
}

} // namespace

int ConstructionToolOperation(int Tool)
{
    const TToolRow* row = FindRow(Tool);
    return row ? row->Operation : 0;
}

// A result of 0 also comes back for an unknown tool; ConstructionToolOperation tells the two
// apart.
int ConstructionToolPoints(int Tool)
{
    const TToolRow* row = FindRow(Tool);
    return row ? row->Points : 0;
}

bool TConstructionToolBranch::Begin(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    // A new click discards a constructed object nobody saved.
    if (Window.FPendingObject) {
        Window.RemovePreview(Window.FPendingObject);
        Window.FPendingFeature.reset();
    }
    return true;
}

void TConstructionToolBranch::ToolUsed(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const TToolRow* row = FindRow(CurrentMapTool);
    if (!row)
        return;
    if (row->Points == 0) {
        Window.SendObjectEvent(TFormMainMap::oeFinish);
        return;
    }
    const int n = static_cast<int>(Window.FPoints.size());
    if (n < 1 || n > row->Points)
        return;
    // Marking must precede the finish event: Finish removes the markers, and one added later would
    // stay behind.
    MarkPoints(Window, *row, n);
    if (n == row->Points)
        Window.SendObjectEvent(TFormMainMap::oeFinish);
}

void TConstructionToolBranch::MouseMove(MapWindowContext& Context, engine::Points& /*Points*/)
{
    TFormMainMap& Window = MapFormOf(Context);
    engine::Feature preview;
    // When nothing can be built for this cursor position, the last preview is left as it was.
    if (!Window.BuildMouseConstruction(CurrentMapTool, true, preview))
        return;
    if (Window.FDraftFeature)
        Window.UpdatePreview(Window.FDraftFeature, preview);
    else
        Window.AddPreview(Window.FDraftFeature, preview);
}

void TConstructionToolBranch::Finish(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const TToolRow* row = FindRow(CurrentMapTool);
    if (!row)
        return;
    // The operation runs while FPoints still holds the clicked set; the clearing below has to come
    // after it.
    Window.RunConstruction(row->Operation);
    if (!row->PointConstruction) {
        // Nothing is cleared here for these tools; that is left to the cancel event.
        Window.SendObjectEvent(TFormMainMap::oeCancel);
        return;
    }
    RemoveMarkers(Window);
    Window.RemovePreview(Window.FDraftFeature);
    // The points move to FPrevPoints and the drawing ends before the second finish is sent, so
    // that event does not meet the used set again.
    Window.FPrevPoints = Window.FPoints;
    Window.FPoints.clear();
    Window.FDrawing = false;
    if (SaveBuildPoints && Window.FPendingObject)
        Window.SendObjectEvent(TFormMainMap::oeFinish);
}

void TConstructionToolBranch::DropVertex(MapWindowContext& Context)
{
    TFormMainMap& Window = MapFormOf(Context);
    const TToolRow* row = FindRow(CurrentMapTool);
    if (!row || row->Points == 0)
        return;
    const int n = static_cast<int>(Window.FPoints.size());
    // The recalculation tools mark every point they hold; the others never hold a completed set.
    const bool nodeMarkers = row->Markers[0] == TMarker::Node;
    // With 3 points held, ctAngularNotch (limit 2) does nothing, while ctRecalcRotate (limit 3)
    // loses its third marker.
    const int last = nodeMarkers ? row->Points : row->Points - 1;
    if (n < 1 || n > last)
        return;
    // Expects the dropped point to be still in FPoints: with n = 2 the marker of index 1 goes.
    // After the point's removal the same call would take an earlier point's marker.
    Window.RemovePreview(MarkerSlot(Window, row->Markers[n - 1], n - 1));
}

void InstallConstructionToolBranch()
{
    // One instance can serve every window because the branch has no fields; installing again
    // replaces it.
    MapWindowHooks().ConstructionBranch = std::make_shared<TConstructionToolBranch>();
}
