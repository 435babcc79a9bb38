// The candidate points of the symbol fill: a regular grid over the bounding box of each outer ring
// of a region, the first point one step right of and above the box's lower-left corner, and the
// parts of a region that are holes.
//
// Decisions:
// - Only outer rings are gridded; a hole acts through the region test alone (gridding it over its
//   own box would add a second, offset grid around it).
// - A ring is a hole when its first point lies inside an odd number of the region's other rings.
// - Staggered keeps the candidates whose row and column (counted from 1) are both odd or both even.
#pragma once

#include "engine/Points.h"

#include <QList>

namespace engine {
class Feature;
}

// The grid over Ring's box with steps Gx and Gy (both above 0), row by row from the bottom.
QList<engine::Point> TopoFillGrid(const engine::Points& Ring, double Gx, double Gy, bool Staggered);
// The parts (from 1) of Region that are outer rings.
QList<int> OuterRings(const engine::Feature& Region);
