// The polygon check (code 6): the points where a selected polygon's boundary crosses itself get a
// point symbol and the areas where two selected polygons overlap get a region, in a layer chosen in
// "Анализ объектов". The checked polygons stay as they are.
//
// Decisions:
// - A crossing is computed with its two segments in ring order, so that both pairs that find it give
//   the same bits and it is marked once per polygon.
// - An overlap is a common part with area: polygons that only share a border or a point are not
//   marked (neighbouring plots of a quarter touch everywhere).
// - Pairs whose bounding boxes do not meet, or meet along a line only, are passed over without an
//   intersection; the result and its order are those of the plain loop over all pairs.
#pragma once

#include "engine/Feature.h"

#include <QList>
#include <functional>
#include <vector>

namespace engine {
class FeatureFactory;
}

// The crossings of each part's boundary with itself (parts of fewer than 4 distinct points are
// passed over), each once, in the order found.
QList<engine::Point> SelfCrossings(const engine::Feature& Polygon);

struct TPolygonOverlap {
    int First = 0;  // index in the checked list
    int Second = 0; // the partner, taken out of the list
    engine::Feature Common;
};
// For each polygon still listed, in order, its overlaps with every other polygon still listed; a
// partner is then taken out. Step runs before each polygon; false from it stops the search.
std::vector<TPolygonOverlap> FindOverlaps(const QList<engine::Feature>& Polygons,
                                          const engine::FeatureFactory& Factory,
                                          const std::function<bool()>& Step = {});

void RegisterPolygonCheck();
