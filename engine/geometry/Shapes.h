// Geometry builders behind the feature factory: symbols, lines, regions, texts, arcs, circles and
// ellipses as plain GeometryData (the factory adds the style). Points are kept exactly as given.
#pragma once

#include "engine/geometry/GeometryData.h"

namespace engine {

class Shapes {
public:
    static GeometryData CreateSymbol(const Point& p);
    // One section, the points verbatim (degenerate lists accepted).
    static GeometryData CreateLine(const PointList& points);
    // One ring, the points verbatim (no closing point is added here; storage closes rings).
    static GeometryData CreateRegion(const PointList& points);
    static GeometryData CreateRegion(const QList<PointList>& rings);
    // A text at `anchor`, `height` in map units (see TextHeightOnMap in coords/Units.h), angle in
    // degrees CCW.
    // Positions: 0 centre, 1 top-left ... 8 bottom-right (5 centre-right, 7 bottom-centre).
    static GeometryData CreateText(const Point& anchor, const QString& text, int position, double height,
                                   double angle = 0.0);
    // A circular arc from p1 to p2 that sweeps `angle` degrees about its centre (counter-clockwise
    // for a positive angle), about `resolution` segments per full circle, first and last points
    // exactly p1 and p2. Throws MapEngineError for equal points or an angle of 0 or beyond ±360.
    static GeometryData CreateArc(const Point& p1, const Point& p2, double angle, int resolution);
    // `resolution` segments (at least 3): resolution + 1 points, the last a copy of the first,
    // starting east of the centre and running counter-clockwise. Radius in coordinate units.
    static GeometryData CreateCircularRegion(const Point& centre, double radius, int resolution);
    // The ellipse inscribed in `rect`, rotated counter-clockwise by `angle` degrees about the
    // rectangle's centre; resolution + 1 points as for circles.
    static GeometryData CreateEllipticalRegion(const Rectangle& rect, double angle, int resolution);
};

} // namespace engine
