// The commands that move the last node of the first part of polylines of the editable layer along
// their last segment: by a length (shown with the mouse or typed), to the crossing of two lines,
// or to the nearest crossing with another object, optionally marked with a point.
//
// Decisions:
// - Extending to an object searches every segment of every part of the target, the last segment
//   of a polyline included.
// - A table typed into "В таблицу" that names no layer of the window is refused with
//   "Слой \"" + name + "\" не загружен." before anything changes.
#pragma once

struct TOperationRun;

void ExtendLine(TOperationRun& Run);              // 32
void ExtendLineApply(TOperationRun& Run);         // 33
void ExtendToCrossing(TOperationRun& Run);        // 34
void ExtendToObject(TOperationRun& Run);          // 35
void ExtendToObjectSelection(TOperationRun& Run); // 36

void RegisterLineExtensions();
