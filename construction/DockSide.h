// "Пристыковать сторону": the one selected line or polygon of the editable layer takes, in place of
// its vertices in view, the vertices in view of a second object picked next, so that both share
// exactly the same nodes along their common side.
//
// Decisions:
// - "In view" is the rectangle of the map control's client corners at the moment of the docking;
//   a vertex on its edge counts as inside.
// - The second object's vertices are borrowed from its first part that has one in view; for two
//   objects of the same orientation they run backwards, starting from the same first vertex. A closed
//   ring is reversed with its closing point kept last, so that a reversed ring is a ring again and
//   does not repeat its first vertex.
// - Only the first part of the first object with a vertex in view changes: its first run of vertices
//   in view becomes the borrowed list, its later vertices in view go.
#pragma once

struct TOperationRun;

void DockSide(TOperationRun& Run);
void DockSideSelection(TOperationRun& Run);
void RegisterDockSide();
