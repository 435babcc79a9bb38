// The geometry of the constructions finished with the mouse (tools 21 to 24 on FOperationTarget):
// the extended line end, the object shifted in parallel, one side moved in parallel and the circle
// at a node, built for the cursor as a preview or for the finishing click as the result.
//
// Decisions:
// - In mode "Показать на карте" the value measured from the point (rounded to 5 decimals) becomes
//   the remembered one, in the preview too; "Задать вручную" uses the remembered value.
// - A distance, length or radius of exactly 0 builds nothing (false). A measured 0 is not
//   remembered: the next dialog would refuse it in the field that map mode hides.
// - A region's ring is walked without its closing point: the side after the last vertex ends at
//   the first one, and moving the first vertex moves the closing point with it.
// - Preview: Feature gets the preview object in FDraftStyle and FOperationTarget stays as it is.
//   Result: tools 21 and 23 change FOperationTarget in place (the caller writes it), tools 22 and
//   24 give the new object in Feature.
#pragma once

#include "engine/Feature.h"
#include "engine/geometry/Point.h"

class MapWindowContext;

namespace engine {
class Map;
}

// The routine installed as MapWindowHooks().BuildMouseConstruction.
bool BuildMouseConstruction(MapWindowContext& Window, int Tool, bool Preview, engine::Feature& Feature);

// The vertices of part Part that make its ring: a region's closing point left out.
int RingPointCount(const engine::Feature& Feature, int Part);
// Vertex Index of part Part cut to four decimals (TruncCoord).
engine::Point CutVertex(const engine::Feature& Feature, int Part, int Index);
// Vertex Index of part Part := P rounded by the point-rounding setting, with the map's numeric
// system the local one around P; the closing point of a region's ring follows its first vertex.
void SetVertexRounded(engine::Feature& Feature, engine::Map& Map, int Part, int Index,
                      const engine::Point& P);
