// The circle at a node of a region of the editable layer: the region taken, the node picked near a
// click and confirmed, the radius typed or shown with the mouse, and the circle united with the
// region (a positive radius) or cut out of it (a negative one).
#pragma once

struct TOperationRun;

void CircleAtNode(TOperationRun& Run);      // 42
void CircleAtNodeClick(TOperationRun& Run); // 43
void CircleAtNodeApply(TOperationRun& Run); // 44

void RegisterCircleAtNode();
