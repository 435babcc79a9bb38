// The first-step side of the two-step operations: a first step records its code and what it waits
// for and asks the main window for the waiting tool; given again while its kind of wait is on, it
// ends that wait instead. The map window's wait timers run the second steps.
//
// Decisions:
// - FPendingOp keeps its code after a wait ends: only the two flags say that something waits.
// - Ending a click wait asks for the select tool 1007 when the click tool 4 is still current;
//   ending a selection wait changes no tool.
#pragma once

class QString;
class MapWindowContext;

// True when the wait for a click on the map began; false when a click wait was on and has ended.
bool BeginClickWait(MapWindowContext& Window, int Code);
// True when the wait for a selection began; false when a selection wait was on and has ended.
bool BeginSelectionWait(MapWindowContext& Window, int Code);
// A second step that took its click, or a first step given again: the click wait ends.
void EndClickWait(MapWindowContext& Window);
// A second step that is done with the selection: the selection wait ends.
void EndSelectionWait(MapWindowContext& Window);
// The first step of an operation on a node of the one selected polygon of the editable layer: the
// checks with their warnings (NotRegion for an object of another kind), then Hint and the wait for
// the click with Code. Given again while the click wait is on, it ends the wait.
void BeginPolygonNodeClick(MapWindowContext& Window, int Code, const QString& NotRegion, const QString& Hint);
