// Measures of map objects in a chosen unit: area (even-odd over the rings), perimeter, length
// and distance; planar in plan (NonEarth) systems, on the ellipsoid (PROJ's geodesic routines)
// in earth systems, where projected coordinates are first taken back to longitude and latitude.
#pragma once

#include "engine/geometry/GeometryData.h"

namespace engine {

class CoordSys;

class Measure {
public:
    // Area in an area unit code (14-26, 28, 29, 33-37); 0 for objects other than regions (a
    // collection measures its region member). Throws MapEngineError for a unit of the wrong kind.
    static double Area(const GeometryData& g, const CoordSys& cs, int areaUnit);
    // Sum of the lengths of all rings of a region (0 for other objects), in a distance unit.
    static double Perimeter(const GeometryData& g, const CoordSys& cs, int unit);
    // Sum of the lengths of all parts of a polyline or region (0 for symbols, texts, points).
    static double Length(const GeometryData& g, const CoordSys& cs, int unit);
    // Distance between two points given in the system's coordinates, in a distance unit.
    static double Distance(const Point& a, const Point& b, const CoordSys& cs, int unit);
    static double Distance(double x1, double y1, double x2, double y2, const CoordSys& cs, int unit)
    {
        return Distance(Point(x1, y1), Point(x2, y2), cs, unit);
    }

    // The area unit matching a distance unit (m -> sq m, link -> sq link...); -1 when none.
    static int AreaUnitOf(int distanceUnit);
};

} // namespace engine
