// The order of the vertices of objects on the editable layer, which the coordinate catalogue and
// the point numbering follow: reversing the traversal (always, or to clockwise or
// counter-clockwise) with red arrows for an inverted part, and choosing a part's first vertex by a
// click near it.
//
// Decisions:
// - The arrows of a run stay on the cosmetic layer until the next change of direction, which
//   removes them first, also when its dialog is then cancelled.
// - A chosen first vertex keeps the part's stored closing point: the ring is rewritten from that
//   vertex round to it again.
#pragma once

struct TOperationRun;

void ChangeDirection(TOperationRun& Run);
void SetFirstNode(TOperationRun& Run);
void SetFirstNodeClick(TOperationRun& Run);
void RegisterTraversalDirection();
