// Geometry operations of the map engine over GEOS (reentrant C API, one context per thread):
// predicates, buffer, combine, erase, intersect and crossing points on plain GeometryData.
//
// Model: a region is a list of rings in stored order; area and containment follow the even-odd
// rule (rings nested by containment, overlapping rings cancel out); a ring with fewer than three
// distinct corners is a point or a line for predicates. Results come back as "each ring a part,
// outer ring then its holes", every ring closed; polylines one part per section.
//
// Decisions:
// - CombineFeatures of two polylines gives one polyline holding the sections of both; sections
//   whose ends touch (exactly equal end points) are joined into one section, nothing is noded at
//   crossings ("Соединить линии в одну" expects the drawn vertices to stay as they are).
// - IntersectionPoints: every proper crossing and every common point (a vertex of one lying on
//   the other, touching ends); for collinear overlaps the two ends of each overlapping stretch.
//   Order: along a's parts and segments in stored order, within a segment by distance from its
//   start; exact duplicates are given once. Erasing a polyline or a region by a zero-area line
//   breaks it at exactly these points (bit for bit).
// - Empty operands of constructive operations throw; predicates with an empty operand are false.
// - Self-touching rings, repeated points and rings that double back are accepted everywhere
//   (even-odd faces). A ring whose own sides cross each other is accepted by predicates and
//   measures (even-odd: a bow tie counts both lobes), but combine, erase and intersect refuse it
//   with "Объект самопересекается в точке (x; y)" rather than guess at the drawer's intent.
// - A point inside a region (for CenterX/Y): its centroid when that lies in the region, else a
//   point on its surface (GEOS PointOnSurface); polylines and point sets: PointOnSurface too.
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QList>

#include <memory>

namespace engine {

// One object tested against many others (a search's bound object against every candidate row):
// brought into GEOS and prepared once. Its answers are those of GeometryOps::Intersects. It belongs
// to the thread that uses it.
class PreparedObject {
public:
    explicit PreparedObject(const GeometryData& g);
    ~PreparedObject();
    PreparedObject(const PreparedObject&) = delete;
    PreparedObject& operator=(const PreparedObject&) = delete;
    // The object and `other` share any point, touching included (false when either is empty).
    bool Intersects(const GeometryData& other) const;
    // The same for one point, without building an object for it (a grid of points tested in turn).
    bool IntersectsPoint(const Point& p) const;

private:
    struct Prepared;
    std::unique_ptr<Prepared> prepared_;
};

class GeometryOps {
public:
    // IntersectionTest flags.
    enum TestFlag : int { TestCentreWithin = 0, TestIntersects = 1, TestEntirelyWithin = 2 };

    // 1 (and any flag other than 0 and 2): a and b share any point, touching included;
    // 0: the centre of a (InteriorPoint) lies in b; 2: a lies entirely within b (boundary allowed).
    static bool IntersectionTest(const GeometryData& a, const GeometryData& b, int flag = TestIntersects);

    // Predicates of the search language ("a WITHIN b", "a CONTAINS b"...).
    static bool CentroidWithin(const GeometryData& a, const GeometryData& b); // a WITHIN b
    static bool PartlyWithin(const GeometryData& a, const GeometryData& b);   // a PARTLY WITHIN b
    static bool EntirelyWithin(const GeometryData& a, const GeometryData& b); // a ENTIRELY WITHIN b
    static bool Contains(const GeometryData& a, const GeometryData& b);       // centre of b in a
    static bool ContainsEntire(const GeometryData& a, const GeometryData& b); // b entirely in a
    static bool ContainsPart(const GeometryData& a, const GeometryData& b);   // share any point
    static bool Intersects(const GeometryData& a, const GeometryData& b);

    // One region: the union of the buffers of all objects, `distance` in coordinate units,
    // `resolution` segments per circle (GEOS quadrant segments = max(1, resolution / 4)).
    static GeometryData BufferFeatures(const QList<GeometryData>& features, double distance, int resolution);

    // Regions: the dissolved union. Polylines: one polyline with the sections of both (see above).
    // Region with a polyline: the region. Symbols: a multipoint.
    static GeometryData CombineFeatures(const GeometryData& a, const GeometryData& b);

    // target minus eraser, with the special cases of zero-area erasers (splitting) and
    // self-touching regions (one ring per loop).
    static GeometryData EraseFeature(const GeometryData& target, const GeometryData& eraser);

    // The common part, one object of the highest dimension found: a region when the common part
    // has area (places where the objects merely touch besides are left out), else a polyline
    // (shared borders), else a symbol or multipoint (shared points); Null when nothing is shared.
    static GeometryData IntersectFeatures(const GeometryData& a, const GeometryData& b);

    // Crossing and common points of a and b, in the deterministic order described above.
    static PointList IntersectionPoints(const GeometryData& a, const GeometryData& b);

    // A point inside the object (see above); symbols and texts their anchor. Throws for empty objects.
    static Point InteriorPoint(const GeometryData& g);
    // Centre of gravity (regions by area, lines by length, points by count).
    static Point Centroid(const GeometryData& g);

    // Even-odd area of a region in coordinate units (0 for other types and degenerate regions).
    static double PlanarArea(const GeometryData& g);
    // The polygons of a region after even-odd nesting, as outer ring then holes, each closed.
    // Rings that enclose no area are left out. Used by measures in other systems.
    static QList<QList<PointList>> EvenOddPolygons(const GeometryData& g);

    // Throws MapEngineError naming the fault when a region ring crosses itself; otherwise no-op.
    static void CheckSimple(const GeometryData& g);
};

} // namespace engine
