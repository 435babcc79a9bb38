// "Разделить полилинию по узлу": the one selected polyline is kept, then a click near one of its
// nodes (within SnapToNodeRadius screen millimetres), confirmed, cuts it there: the line keeps the
// nodes up to the clicked one with its values, the rest becomes a new line without values in the
// same style on the editable layer.
//
// Decisions:
// - The line waits in the window's FOperationTarget, not in the pending constructed object, so that
//   cancelling the object process while the click is awaited leaves the line in its table.
// - A click that finds no node, a question answered Cancel or a refused first or last node keeps the
//   wait; the command given again ends it.
#pragma once

struct TOperationRun;

void SplitLineAtNode(TOperationRun& Run);
void SplitLineAtNodeClick(TOperationRun& Run);
void RegisterSplitLineAtNode();
