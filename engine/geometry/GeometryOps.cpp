/*
 * Answers spatial questions and builds new objects by converting plain geometry to GEOS, running
 * the operation there and reading the outcome back as rings, sections or points. Predicates answer
 * false for an operand that yields no GEOS geometry, while combine, erase and intersect throw for
 * it and check regions for self-crossing before they overlay them. Some work bypasses the GEOS
 * overlay: joining polylines, gathering points, splitting by a line, and the area of a single
 * simple ring. PreparedObject keeps one converted operand for repeated tests.
 */
#include "engine/geometry/GeometryOps.h"

#include "engine/MapEngineError.h"
#include "engine/geometry/GeosConversion.h"
#include "engine/geometry/SegmentArithmetic.h"
#include "engine/geometry/Splitting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

using namespace geos;
using namespace segments;
using splitting::breakLines;
using splitting::splitRegion;

namespace {

// A collection has area as soon as one member does. A region whose rings cancel out, such as the
// same ring stored twice, counts as having none.
bool hasArea(const GeometryData& g)
{
    if (g.Type == FeatureType::Collection) {
        for (const GeometryData& m : g.Members)
            if (hasArea(m))
                return true;
        return false;
    }
    return g.Type == FeatureType::Region && GeometryOps::PlanarArea(g) > 0;
}

bool isPointLike(const GeometryData& g)
{
    return g.Type == FeatureType::Symbol || g.Type == FeatureType::Text || g.Type == FeatureType::MultiPoint;
}

void requireNotEmpty(const GeometryData& g)
{
    if (g.IsEmpty())
        throw MapEngineError(QStringLiteral("Пустой объект: у объекта нет точек"));
}

// Sections of both lines; sections whose ends are exactly equal are joined.
QList<PointList> joinSections(QList<PointList> parts)
{
    auto closed = [](const PointList& p) { return p.size() > 1 && p.first() == p.last(); };
    bool merged = true;
    // Each join changes the list, so the scan starts over from the first section. The loop ends
    // because a join always removes one section.
    while (merged) {
        merged = false;
        for (int i = 0; i < parts.size() && !merged; ++i) {
            // Closed sections have no free end to join, and a single point has no two ends to
            // match.
            if (parts[i].size() < 2 || closed(parts[i]))
                continue;
            for (int j = i + 1; j < parts.size() && !merged; ++j) {
                PointList& a = parts[i];
                PointList b = parts[j];
                if (b.size() < 2 || closed(b))
                    continue;
                // The shared end is kept once, since mid(1) drops it from the second run. Only b
                // is ever reversed, so a keeps its direction: (0,0)-(1,0) and (2,0)-(1,0) match
                // last to last and give (0,0)-(1,0)-(2,0).
                PointList joined;
                if (a.last() == b.first()) {
                    joined = a + b.mid(1);
                } else if (a.last() == b.last()) {
                    std::reverse(b.begin(), b.end());
                    joined = a + b.mid(1);
                } else if (a.first() == b.last()) {
                    joined = b + a.mid(1);
                } else if (a.first() == b.first()) {
                    std::reverse(b.begin(), b.end());
                    joined = b + a.mid(1);
                } else {
                    continue;
                }
                // Written through the reference before removeAt shifts the list. As j is greater
                // than i, section i keeps its index.
                a = joined;
                parts.removeAt(j);
                merged = true;
            }
        }
    }
    return parts;
}

// Flattens the parts of a multipoint into one list; other types add nothing.
void addPoints(const GeometryData& g, PointList& out)
{
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text)
        out.append(g.Anchor);
    else if (g.Type == FeatureType::MultiPoint)
        for (const PointList& part : g.Parts)
            out.append(part);
}

// The area of a closed ring, summed as GEOS sums a ring's (relative to the first corner's x).
double ringArea(const PointList& closed)
{
    const qsizetype n = closed.size();
    const double x0 = closed[0].X;
    // The first corner would contribute zero, so the sum starts at the second. For the closed
    // square (0,0), (2,0), (2,2), (0,2) the terms are -4, -4 and 0, and half of 8 gives 4. The
    // sign depends on the ring's direction, hence the absolute value.
    double sum = 0;
    for (qsizetype i = 1; i < n - 1; ++i)
        sum += (closed[i].X - x0) * (closed[i - 1].Y - closed[i + 1].Y);
    return std::abs(sum / 2.0);
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool GeometryOps::IntersectionTest(const GeometryData& a, const GeometryData& b, int flag)
{
    if (flag == TestCentreWithin)
        return CentroidWithin(a, b);
    if (flag == TestEntirelyWithin)
        return EntirelyWithin(a, b);
    return Intersects(a, b);
}

bool GeometryOps::Intersects(const GeometryData& a, const GeometryData& b)
{
    GeomPtr ga = toGeos(a), gb = toGeos(b);
    // toGeos returns null for an object without points, so the null tests must come before the
    // GEOS calls.
    if (!ga || !gb || GEOSisEmpty_r(H(), ga.get()) || GEOSisEmpty_r(H(), gb.get()))
        return false;
    // checkPredicate throws on the GEOS error value, so comparing with 1 here separates a true
    // answer from a false one.
    return checkPredicate(GEOSIntersects_r(H(), ga.get(), gb.get()),
                          QStringLiteral("проверка пересечения")) == 1;
}

// The prepared form refers to the geometry it was made from. The destructor body therefore
// destroys it first, and the Geometry member is released afterwards.
struct PreparedObject::Prepared {
    GeomPtr Geometry;
    const GEOSPreparedGeometry* Geos = nullptr;
    ~Prepared()
    {
        if (Geos)
            GEOSPreparedGeom_destroy_r(H(), Geos);
    }
};

// An object that yields no GEOS geometry leaves prepared_ null, which both tests answer with
// false.
PreparedObject::PreparedObject(const GeometryData& g)
{
    GeomPtr geometry = toGeos(g);
    if (!geometry || GEOSisEmpty_r(H(), geometry.get()))
        return;
    prepared_ = std::make_unique<Prepared>();
    prepared_->Geometry = std::move(geometry);
    prepared_->Geos = GEOSPrepare_r(H(), prepared_->Geometry.get());
    // Geos is still null when this throws, so the destructor of Prepared skips the destroy call
    // and only the geometry is released.
    if (!prepared_->Geos)
        fail(QStringLiteral("проверка пересечения"));
}

// Defined here because unique_ptr needs the complete Prepared type to delete it.
PreparedObject::~PreparedObject() = default;

bool PreparedObject::Intersects(const GeometryData& other) const
{
    if (!prepared_)
        return false;
    GeomPtr g = toGeos(other);
    if (!g || GEOSisEmpty_r(H(), g.get()))
        return false;
    return checkPredicate(GEOSPreparedIntersects_r(H(), prepared_->Geos, g.get()),
                          QStringLiteral("проверка пересечения")) == 1;
}

bool PreparedObject::IntersectsPoint(const Point& p) const
{
    if (!prepared_)
        return false;
    const GeomPtr g = makePoint(p);
    return checkPredicate(GEOSPreparedIntersects_r(H(), prepared_->Geos, g.get()),
                          QStringLiteral("проверка пересечения")) == 1;
}

bool GeometryOps::CentroidWithin(const GeometryData& a, const GeometryData& b)
{
    // Tested first because InteriorPoint throws for an empty object, while this predicate has to
    // answer false.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    GeomPtr gb = toGeos(b);
    if (!gb || GEOSisEmpty_r(H(), gb.get()))
        return false;
    GeomPtr c = makePoint(InteriorPoint(a));
    // Intersects rather than a strict containment test, so a centre lying on the border of b
    // counts as within.
    return checkPredicate(GEOSIntersects_r(H(), gb.get(), c.get()), QStringLiteral("проверка положения")) ==
           1;
}

bool GeometryOps::EntirelyWithin(const GeometryData& a, const GeometryData& b)
{
    GeomPtr ga = toGeos(a), gb = toGeos(b);
    if (!ga || !gb || GEOSisEmpty_r(H(), ga.get()) || GEOSisEmpty_r(H(), gb.get()))
        return false;
    // Covers, unlike Contains, also accepts an object that lies wholly on the border of b, such as
    // a line along its edge. The operands are swapped because b does the covering.
    return checkPredicate(GEOSCovers_r(H(), gb.get(), ga.get()), QStringLiteral("проверка вхождения")) == 1;
}

bool GeometryOps::PartlyWithin(const GeometryData& a, const GeometryData& b)
{
    return Intersects(a, b);
}
bool GeometryOps::Contains(const GeometryData& a, const GeometryData& b)
{
    return CentroidWithin(b, a);
}
bool GeometryOps::ContainsEntire(const GeometryData& a, const GeometryData& b)
{
    return EntirelyWithin(b, a);
}
bool GeometryOps::ContainsPart(const GeometryData& a, const GeometryData& b)
{
    return Intersects(a, b);
}

GeometryData GeometryOps::BufferFeatures(const QList<GeometryData>& features, double distance, int resolution)
{
    if (!std::isfinite(distance))
        throw MapEngineError(QStringLiteral("Недопустимая ширина буфера"));
    // GEOS counts segments per quarter circle: a resolution of 16 gives 4, and anything below 8
    // gives 1.
    const int quadSegs = std::max(1, resolution / 4);
    std::vector<GeomPtr> buffers;
    for (const GeometryData& f : features) {
        if (f.IsEmpty())
            continue;
        GeomPtr g = requireGeos(f);
        buffers.push_back(check(GEOSBuffer_r(H(), g.get(), distance, quadSegs), QStringLiteral("буфер")));
    }
    if (buffers.empty())
        throw MapEngineError(QStringLiteral("Пустой объект: нет объектов для построения буфера"));
    // One union over a collection dissolves the buffers together. makeCollection takes the
    // geometries over and leaves the vector empty.
    GeomPtr all = makeCollection(GEOS_GEOMETRYCOLLECTION, buffers);
    GeomPtr u = check(GEOSUnaryUnion_r(H(), all.get()), QStringLiteral("буфер"));
    // A negative distance can shrink the objects away completely; the result is then a Null
    // object, not an error.
    return regionOf(u.get());
}

GeometryData GeometryOps::CombineFeatures(const GeometryData& a, const GeometryData& b)
{
    requireNotEmpty(a);
    requireNotEmpty(b);
    checkRegionSimple(a);
    checkRegionSimple(b);
    if (a.Type == FeatureType::Polyline && b.Type == FeatureType::Polyline) {
        GeometryData out;
        out.Type = FeatureType::Polyline;
        // The first line decides whether the joined one is smooth; the flag of b is dropped.
        out.Smooth = a.Smooth;
        QList<PointList> parts;
        for (const PointList& p : a.Parts)
            if (!p.isEmpty())
                parts.append(p);
        for (const PointList& p : b.Parts)
            if (!p.isEmpty())
                parts.append(p);
        out.Parts = joinSections(parts);
        return out;
    }
    // Points are gathered, not united, so two symbols at the same place give a multipoint with two
    // equal points.
    if (isPointLike(a) && isPointLike(b)) {
        GeometryData out;
        out.Type = FeatureType::MultiPoint;
        PointList pts;
        addPoints(a, pts);
        addPoints(b, pts);
        out.Parts.append(pts);
        return out;
    }
    GeomPtr ga = requireGeos(a), gb = requireGeos(b);
    GeomPtr u = check(GEOSUnion_r(H(), ga.get(), gb.get()), QStringLiteral("объединение"));
    if (a.Type == FeatureType::Region && b.Type == FeatureType::Region) {
        GeometryData r = regionOf(u.get());
        // Two regions without area leave no rings in the union. The general conversion below then
        // returns their lines or points instead of a Null object.
        if (r.Type != FeatureType::Null)
            return r;
    }
    // Pieces of different kinds stay together as a Collection, such as a region and the stretch of
    // a line outside it.
    return fromGeos(u.get());
}

GeometryData GeometryOps::EraseFeature(const GeometryData& target, const GeometryData& eraser)
{
    requireNotEmpty(target);
    requireNotEmpty(eraser);
    // Points have no area either, but they cannot cut anything, so they are excluded here and go
    // through the ordinary difference.
    const bool zeroArea = !isPointLike(eraser) && !hasArea(eraser);
    if (zeroArea) {
        // Erasing by a line (or a there-and-back region) removes nothing: it splits.
        if (target.Type == FeatureType::Polyline)
            return breakLines(target, eraser);
        if (target.Type == FeatureType::Region) {
            checkRegionSimple(target);
            return splitRegion(target, eraser);
        }
    }
    checkRegionSimple(target);
    checkRegionSimple(eraser);
    GeomPtr gt = requireGeos(target), ge = requireGeos(eraser);
    GeomPtr d = check(GEOSDifference_r(H(), gt.get(), ge.get()), QStringLiteral("вырезание"));
    // Lines and points left over from the difference are dropped. A region erased completely comes
    // back as a Null object.
    if (target.Type == FeatureType::Region)
        return regionOf(d.get());
    GeometryData out = fromGeos(d.get());
    // GEOS geometry carries no smooth flag, so it has to be copied from the target.
    if (out.Type == FeatureType::Polyline)
        out.Smooth = target.Smooth;
    return out;
}

GeometryData GeometryOps::IntersectFeatures(const GeometryData& a, const GeometryData& b)
{
    requireNotEmpty(a);
    requireNotEmpty(b);
    checkRegionSimple(a);
    checkRegionSimple(b);
    GeomPtr ga = requireGeos(a), gb = requireGeos(b);
    GeomPtr i = check(GEOSIntersection_r(H(), ga.get(), gb.get()), QStringLiteral("пересечение"));
    // One object of the highest dimension found: where the objects overlap, the places where
    // they merely touch besides are not part of the result.
    Pieces p;
    collectPieces(i.get(), p);
    // Two squares side by side share only a border and give a polyline; two that meet at a corner
    // give a symbol. With one list left, fromPieces cannot return a Collection here.
    if (!p.Rings.isEmpty()) {
        p.Lines.clear();
        p.Points.clear();
    } else if (!p.Lines.isEmpty()) {
        p.Points.clear();
    }
    return fromPieces(p);
}

PointList GeometryOps::IntersectionPoints(const GeometryData& a, const GeometryData& b)
{
    PointList out;
    const QList<PointList> aChains = segmentChains(a);
    const QList<PointList> bChains = segmentChains(b);
    for (const PointList& chain : aChains) {
        // A one-point chain has no pair of points for the loop below, so it is tested as a segment
        // of zero length.
        if (chain.size() == 1) {
            for (const Hit& h : hitsOnSegment(chain[0], chain[0], bChains))
                if (!containsExact(out, h.P))
                    out.append(h.P);
            continue;
        }
        // A crossing at a vertex of the chain can be found from both segments that meet there, so
        // each hit is looked up in the result before it is added.
        for (int i = 0; i + 1 < chain.size(); ++i)
            for (const Hit& h : hitsOnSegment(chain[i], chain[i + 1], bChains))
                if (!containsExact(out, h.P))
                    out.append(h.P);
    }
    return out;
}

Point GeometryOps::InteriorPoint(const GeometryData& g)
{
    requireNotEmpty(g);
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text)
        return g.Anchor;
    GeomPtr geom = requireGeos(g);
    GeomPtr c = check(GEOSGetCentroid_r(H(), geom.get()), QStringLiteral("центр объекта"));
    const bool polygonal = g.Type == FeatureType::Region || g.Type == FeatureType::Collection;
    // The centroid of a U-shaped region can fall into the gap. It then fails the intersection
    // test, and a point on the surface is used instead. The emptiness test comes first because an
    // empty centroid has no coordinates to read.
    if (polygonal && !GEOSisEmpty_r(H(), c.get()) &&
        checkPredicate(GEOSIntersects_r(H(), geom.get(), c.get()), QStringLiteral("центр объекта")) == 1) {
        double x = 0, y = 0;
        GEOSGeomGetX_r(H(), c.get(), &x);
        GEOSGeomGetY_r(H(), c.get(), &y);
        return Point(x, y);
    }
    GeomPtr s = check(GEOSPointOnSurface_r(H(), geom.get()), QStringLiteral("центр объекта"));
    double x = 0, y = 0;
    GEOSGeomGetX_r(H(), s.get(), &x);
    GEOSGeomGetY_r(H(), s.get(), &y);
    return Point(x, y);
}

// Unlike InteriorPoint, this keeps the centroid even where it falls outside the object, for
// instance in a hole.
Point GeometryOps::Centroid(const GeometryData& g)
{
    requireNotEmpty(g);
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text)
        return g.Anchor;
    GeomPtr geom = requireGeos(g);
    GeomPtr c = check(GEOSGetCentroid_r(H(), geom.get()), QStringLiteral("центр объекта"));
    double x = 0, y = 0;
    GEOSGeomGetX_r(H(), c.get(), &x);
    GEOSGeomGetY_r(H(), c.get(), &y);
    return Point(x, y);
}

double GeometryOps::PlanarArea(const GeometryData& g)
{
    if (g.Type == FeatureType::Collection) {
        double sum = 0;
        for (const GeometryData& m : g.Members)
            sum += PlanarArea(m);
        return sum;
    }
    if (g.Type != FeatureType::Region)
        return 0.0;
    // A region of one simple ring (the usual parcel): its area straight from its corners, summed as
    // GEOS sums them, without building the polygon.
    if (g.Parts.size() == 1) {
        // The same clean-up as in regionParts, so both routes measure the same corners. The
        // closing point is taken off before counting and put back afterwards, which also closes a
        // ring stored open.
        PointList ring = withoutRepeats(g.Parts.first());
        if (ring.size() > 1 && ring.first() == ring.last())
            ring.removeLast();
        if (ring.size() >= 3) {
            ring.append(ring.first());
            bool finite = true;
            for (const Point& p : ring)
                finite = finite && std::isfinite(p.X) && std::isfinite(p.Y);
            // A ring with a coordinate that is not finite falls through to regionParts, which
            // throws for it. So does a ring the quick test cannot confirm as simple, which is then
            // measured by its even-odd faces.
            if (finite && segments::ringSurelySimple(ring))
                return ringArea(ring);
        }
    }
    // With several rings the even-odd rule decides: a 4 by 4 ring inside a 10 by 10 one gives 100
    // - 16 = 84.
    GeomPtr area = regionParts(g).Area;
    if (!area)
        return 0.0;
    double v = 0;
    // The return value only reports success; the area itself arrives in v.
    if (!GEOSArea_r(H(), area.get(), &v))
        fail(QStringLiteral("площадь"));
    return v;
}

QList<QList<PointList>> GeometryOps::EvenOddPolygons(const GeometryData& g)
{
    QList<QList<PointList>> out;
    if (g.Type == FeatureType::Collection) {
        for (const GeometryData& m : g.Members)
            out.append(EvenOddPolygons(m));
        return out;
    }
    if (g.Type != FeatureType::Region)
        return out;
    GeomPtr area = regionParts(g).Area;
    if (!area)
        return out;
    std::vector<GeomPtr> polys;
    collectPolygons(area.get(), polys);
    for (const GeomPtr& p : polys) {
        // A fresh Pieces for each polygon keeps the entries apart. collectPieces adds the outer
        // ring before the holes, which gives the order callers receive.
        Pieces pieces;
        collectPieces(p.get(), pieces);
        out.append(pieces.Rings);
    }
    return out;
}

void GeometryOps::CheckSimple(const GeometryData& g)
{
    checkRegionSimple(g);
}

} // namespace engine
