// Splitting by a line, the erase of a line or region by an eraser that encloses no area: a
// polyline is broken at its common points with the eraser, a region cut into the faces the eraser
// draws inside it. The new vertices are exactly the points IntersectionPoints gives.
#pragma once

#include "engine/geometry/GeometryData.h"

namespace engine::splitting {

// Polyline sections of target broken at the common points with eraser.
GeometryData breakLines(const GeometryData& target, const GeometryData& eraser);
// The faces of the noded union of target's boundary and the eraser's lines that lie inside
// target, each face its outer ring then its holes; target itself when nothing is cut.
GeometryData splitRegion(const GeometryData& target, const GeometryData& eraser);

} // namespace engine::splitting
