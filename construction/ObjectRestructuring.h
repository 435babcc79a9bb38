// The operations that change the structure of selected objects without a dialog: polylines to
// polygons and back (codes 8, 9), splitting a multi-part object (10), gathering objects into one
// (11), cutting the polygons lying inside a polygon out of it (12) and joining lines (70).
//
// Decisions:
// - Each operation computes everything it writes before the first write, so that a failure of
//   the map engine leaves the tables as they were.
// - "Соединить линии в одну" without an editable layer is refused before anything changes, with
//   "Сделайте слой редактируемым." under the operation's name.
#pragma once

void RegisterObjectRestructuring();
