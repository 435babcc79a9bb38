// The six operations on the analysis target, the object marked with "Выбрать изменяемый объект":
// union with selected objects (code 0), erasing (1) or keeping (2) what selected polygons cover,
// splitting by a selected polyline (3), cutting selected polygons out as loops led to a node (4)
// and replacing its geometry by a selected object (5).
//
// Decisions:
// - Each operation computes the target's new geometry and every new piece before its first write,
//   so that a failure of the map engine leaves the tables as they were and the target marked.
// - A union, erase or overlap that would leave the target with no geometry at all is refused with
//   "От целевого объекта ничего не остается." rather than writing an empty object.
// - Splitting a polyline target: a line is made of two points or more; the crossing point ends one
//   line and starts the next once.
#pragma once

void RegisterTargetOperations();
