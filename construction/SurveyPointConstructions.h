// The perpendicular offset, the direct survey and the polar point: a new point placed by distances
// and angles from clicked points, on the side where the direction point was clicked; it waits as
// the pending object.
//
// Decisions:
// - The polar point refuses a pole and an orientation on one spot with "Совпадение опорных точек."
//   before its dialog, like the other constructions on a base: such a pole gives no direction to
//   measure the angle from.
#pragma once

struct TOperationRun;

void BuildPerpendicular(TOperationRun& Run);
void BuildDirectSurvey(TOperationRun& Run);
void BuildPolarPoint(TOperationRun& Run);

// Registers codes 29, 30 and 31 with the construction dispatcher.
void RegisterSurveyPointConstructions();
