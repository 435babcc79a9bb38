// Segment arithmetic of the geometry operations, exact where it can be: the orientation of a
// point to a segment (GEOS's robust index), the common points of two segments (proper crossings
// computed on the first segment, touching vertices and the ends of collinear overlaps taken as
// they are), the segments of an object, and the first crossing of a ring's own sides.
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QList>

#include <vector>

namespace engine::segments {

// GEOS's orientation index: 1 left of a->b, -1 right, 0 on the line.
int orientation(const Point& a, const Point& b, const Point& p);
bool inBox(const Point& a, const Point& b, const Point& p);
bool onSegment(const Point& a, const Point& b, const Point& p);

// A common point and where it lies along the segment of the first object (0..1).
struct Hit {
    double T;
    Point P;
};
// The position of p along a1-a2 (its projection; 0 for a zero-length segment).
double paramOn(const Point& a1, const Point& a2, const Point& p);
// Common points of segment a1-a2 with segment b1-b2, appended to hits. b's ends are put in a
// fixed order first, so that a segment met forwards and backwards gives bit-identical points.
void segmentHits(const Point& a1, const Point& a2, Point b1, Point b2, std::vector<Hit>& hits);
// Segments of an object: rings as stored (closed when the ring is stored closed), sections, and
// points as zero-length segments.
QList<PointList> segmentChains(const GeometryData& g);
// Hits of one segment of a against all of b, ordered along the segment.
std::vector<Hit> hitsOnSegment(const Point& a1, const Point& a2, const QList<PointList>& bChains);
bool containsExact(const PointList& list, const Point& p);
// The first proper crossing of two sides of one ring, if any.
bool ringCrossing(const PointList& part, Point& where);
// True when a closed ring without repeated points is certainly simple: no two sides meet but
// neighbours at their common corner, and no corner turns back on its line. False means "not
// known" (a touch, a crossing or collinear sides), for GEOS's full validity check to decide.
bool ringSurelySimple(const PointList& closedRing);
// Throws "Объект самопересекается в точке (x; y)" when a region ring (of a collection's members
// too) crosses itself.
void checkRegionSimple(const GeometryData& g);

} // namespace engine::segments
