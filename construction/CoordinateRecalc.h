// Moving the selected objects of the editable layer by a shift, a rotation or a fit onto two known
// points (codes 47 and 48), and the per-point rewrite that this and the rounding of coordinates share.
#pragma once

#include "engine/Feature.h"

#include <functional>

namespace engine {
class Map;
}
struct TRecalcTransform;

// Every point of a region or polyline (part by part) or the point of a symbol or text becomes
// Move(the point cut by TruncCoord); before a new point is written the map's numeric system becomes
// the local plan system around it (with FirstOfPartOnly only at the first point of each part).
// Other types keep their points. The feature is not written to its layer.
void RewriteFeaturePoints(engine::Feature& Feature, engine::Map& Map, bool FirstOfPartOnly,
                          const std::function<engine::Point(const engine::Point&)>& Move);
// The recalculation of one object: each point moved by Transform, then rounded by the
// point-rounding setting.
void RecalcFeature(engine::Feature& Feature, engine::Map& Map, const TRecalcTransform& Transform, bool Quick);

void RegisterCoordinateRecalc();
