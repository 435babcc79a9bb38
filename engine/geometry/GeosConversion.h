// The GEOS side of the geometry operations: one reentrant GEOS context per thread, the engine's
// objects as GEOS geometries and back, and GEOS failures as MapEngineError. Regions become the
// area their rings cover by the even-odd rule; their parts that enclose no area become lines or
// points. Used by GeometryOps and the splitting only.
#pragma once

#ifndef GEOS_USE_ONLY_R_API
#define GEOS_USE_ONLY_R_API
#endif
#include "engine/geometry/GeometryData.h"

#include <geos_c.h>

#include <QString>

#include <memory>
#include <vector>

namespace engine::geos {

// This thread's GEOS context.
GEOSContextHandle_t H();

struct GeomDeleter {
    void operator()(GEOSGeometry* g) const
    {
        if (g)
            GEOSGeom_destroy_r(H(), g);
    }
};
using GeomPtr = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// Throws MapEngineError for a failed operation, with GEOS's message when it gave one.
[[noreturn]] void fail(const QString& operation);
// The geometry, or fail(operation) when GEOS returned none.
GeomPtr check(GEOSGeometry* g, const QString& operation);
// A predicate's answer (0 or 1), or fail(operation) when GEOS reported an error (2).
char checkPredicate(char r, const QString& operation);

GeomPtr makePoint(const Point& p);
GeomPtr makeLine(const PointList& pts);
// A collection of the given GEOS type taking over `parts` (left empty).
GeomPtr makeCollection(int type, std::vector<GeomPtr>& parts);
// Consecutive repeats dropped (a ring's closing point is kept as given).
PointList withoutRepeats(const PointList& pts);

// The area a region covers by the even-odd rule, and its parts that enclose no area.
struct RegionParts {
    GeomPtr Area;                    // polygonal or null
    std::vector<GeomPtr> Degenerate; // points and lines
};
RegionParts regionParts(const GeometryData& g);
// The whole object as one GEOS geometry (null for an empty object); throws for coordinates that
// are not finite.
GeomPtr toGeos(const GeometryData& g);
// The same, throwing for an empty object.
GeomPtr requireGeos(const GeometryData& g);

// The pieces of a GEOS geometry by kind.
struct Pieces {
    QList<PointList> Rings; // outer ring then holes, polygon by polygon
    QList<PointList> Lines;
    PointList Points;
};
void collectPieces(const GEOSGeometry* g, Pieces& out);
// One object of the pieces: a region, a polyline, a symbol or multipoint, or a collection of them.
GeometryData fromPieces(const Pieces& p);
GeometryData fromGeos(const GEOSGeometry* g);
// Only the polygonal part as a region (Null when there is none).
GeometryData regionOf(const GEOSGeometry* g);
// Copies of the polygonal members of a geometry (MakeValid may leave collapsed lines beside them).
void collectPolygons(const GEOSGeometry* g, std::vector<GeomPtr>& out);

} // namespace engine::geos
