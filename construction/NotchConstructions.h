// The angular and the linear notch: a new point fixed from a base of two clicked points by two
// angles or two distances, on the side of the base where the third point was clicked; it waits as
// the pending object.
//
// Decisions:
// - The linear notch crosses the map engine's 999-gons of the two circles, so its point is as
//   exact as those polygons (within a few hundred-thousandths of a radius).
#pragma once

struct TOperationRun;

void BuildAngularNotch(TOperationRun& Run);
void BuildLinearNotch(TOperationRun& Run);

// Registers codes 27 and 28 with the construction dispatcher.
void RegisterNotchConstructions();
