// The plot design by area as a map window runs it: the two commands take the selected polygon into
// the design state, the dialog step asks for the area, count, target table and mode and waits for
// a click, the click step offers the side or node near the click, and the compute step divides the
// polygon (PlotDivision) into the target table.
//
// Decisions:
// - Every step runs in one frame: LastMessage emptied, the numeric coordinate system kept and put
//   back, the update bracket closed on every way out.
// - A design command given while any click wait is on only ends that wait.
// - Only the first side or node near the click is offered; Cancel keeps the wait and offers no other.
// - A target table closed between the dialog and the click ends the computation without a word.
#pragma once

class MapWindowContext;

// ACT_UTILS_PLANNING_BY_PAR and ACT_UTILS_PLANNING_BY_PT.
void DesignPlotBySide(MapWindowContext& Window);
void DesignPlotThroughNode(MapWindowContext& Window);
// The steps 58 to 62 (moDesignBySide ... moDesignCompute); other codes do nothing.
void DesignPlotByArea(MapWindowContext& Window, int Code);
// The click wait ends and the select tool returns when the click tool is current.
void StopPlanningWait(MapWindowContext& Window);
// The two computations on the design state; false after a reported failure or when the target
// table is no longer in the window.
bool DesignPlotAlongSide(MapWindowContext& Window);
bool DesignPlotFromNode(MapWindowContext& Window);

// The commands and the step routine installed into the map window's hooks.
void InstallPlotDesign();
