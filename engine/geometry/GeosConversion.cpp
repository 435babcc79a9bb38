/*
 * Carries geometry between GeometryData and GEOS in both directions and turns GEOS failures into
 * MapEngineError. On the way in, toGeos rejects coordinates that are not finite and sends regions
 * through regionParts, which merges rings by the even-odd rule and sets aside those without area.
 * On the way out, collectPieces sorts a result into rings, lines and points, and fromPieces
 * chooses the object type from what it finds. The calls use the calling thread's context from H(),
 * whose last error text fail puts into the exception.
 */
#include "engine/geometry/GeosConversion.h"

#include "engine/MapEngineError.h"
#include "engine/geometry/SegmentArithmetic.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::geos {

namespace {

// One GEOS context per thread; its errors are kept for the exception text.
struct GeosContext {
    GEOSContextHandle_t Handle = nullptr;
    std::string LastError;

    GeosContext()
    {
        Handle = GEOS_init_r();
        // GEOS keeps this pointer and passes it back to the handlers, so the object must stay at
        // its address; that is why copying is deleted.
        GEOSContext_setErrorMessageHandler_r(Handle, &GeosContext::onError, this);
        GEOSContext_setNoticeMessageHandler_r(Handle, &GeosContext::onNotice, this);
    }
    ~GeosContext() { GEOS_finish_r(Handle); }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;

    static void onError(const char* message, void* self)
    {
        // The text is copied and stays until fail reads it; a later message overwrites an earlier
        // one.
        static_cast<GeosContext*>(self)->LastError = message;
    }
    static void onNotice(const char*, void*) {}
};

GeosContext& context()
{
    // Built on a thread's first call and destroyed when the thread ends, so threads share neither
    // a handle nor an error text.
    thread_local GeosContext ctx;
    return ctx;
}

// Returns a raw sequence that nobody owns yet. makeLine and regionParts pass it straight to a GEOS
// constructor, which takes it over.
GEOSCoordSequence* makeSeq(const PointList& pts)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(H(), static_cast<unsigned>(pts.size()), 2);
    for (int i = 0; i < pts.size(); ++i)
        GEOSCoordSeq_setXY_r(H(), seq, static_cast<unsigned>(i), pts[i].X, pts[i].Y);
    return seq;
}

bool finitePoints(const PointList& pts)
{
    for (const Point& p : pts)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return false;
    return true;
}

// A line or a point for a list of points that encloses no area.
GeomPtr lineOrPoint(const PointList& pts)
{
    // Expects at least one point. A line string needs two, so (1,1), (1,1) becomes a point, while
    // (0,0), (5,0), (0,0) stays a there-and-back line.
    PointList clean = withoutRepeats(pts);
    if (clean.size() == 1)
        return makePoint(clean.first());
    return makeLine(clean);
}

// Crossing-number test of a point against a closed ring (points strictly inside a face only).
bool oddCrossings(const PointList& ring, double px, double py)
{
    bool inside = false;
    const int n = ring.size();
    // j trails i by one and starts at the last point. In a closed ring that first pair is the same
    // point twice and changes nothing.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = ring[i];
        const Point& b = ring[j];
        // A corner exactly at the height of the point counts as lying on one side only, so a ray
        // through it is not counted wrongly. Differing heights also keep the divisor from being
        // zero. For (1,2) in the square from (0,0) to (4,4), only the side at x = 4 lies to the
        // right: one crossing, inside.
        if ((a.Y > py) != (b.Y > py) && px < (b.X - a.X) * (py - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// The area of one ring by the even-odd rule, for rings GEOS finds invalid: the faces of its
// noded linework whose inner points the ring surrounds an odd number of times, united.
// Null when the ring encloses nothing.
GeomPtr evenOddRing(const PointList& closedRing)
{
    GeomPtr line = makeLine(closedRing);
    // Polygonize needs lines that meet only at their ends. The union of the single line with
    // itself splits it where it crosses or touches itself.
    GeomPtr noded = check(GEOSUnaryUnion_r(H(), line.get()), QStringLiteral("разбор контура"));
    const GEOSGeometry* in[] = {noded.get()};
    GeomPtr faces = check(GEOSPolygonize_r(H(), in, 1), QStringLiteral("разбор контура"));
    std::vector<GeomPtr> kept;
    const int n = GEOSGetNumGeometries_r(H(), faces.get());
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(H(), faces.get(), i);
        // No side of the ring runs through the inside of a face, so one inner point decides for
        // the whole face.
        GeomPtr p = check(GEOSPointOnSurface_r(H(), face), QStringLiteral("разбор контура"));
        double x = 0, y = 0;
        GEOSGeomGetX_r(H(), p.get(), &x);
        GEOSGeomGetY_r(H(), p.get(), &y);
        // Both lobes of a bow tie are surrounded once and kept; a loop traced twice is surrounded
        // twice and dropped. The face belongs to the collection, so a clone is kept.
        if (oddCrossings(closedRing, x, y))
            kept.push_back(GeomPtr(GEOSGeom_clone_r(H(), face)));
    }
    if (kept.empty())
        return nullptr;
    if (kept.size() == 1)
        return std::move(kept.front());
    // The union makes one valid geometry of the kept faces and merges neighbours that share a
    // side.
    GeomPtr all = makeCollection(GEOS_GEOMETRYCOLLECTION, kept);
    return check(GEOSUnaryUnion_r(H(), all.get()), QStringLiteral("разбор контура"));
}

PointList seqPoints(const GEOSGeometry* line)
{
    // The sequence still belongs to the line and must not be freed here. Only line strings and
    // rings have one, so polygons are read ring by ring.
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(H(), line);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(H(), seq, &n);
    PointList pts;
    pts.reserve(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(H(), seq, i, &x, &y);
        pts.append(Point(x, y));
    }
    return pts;
}

} // namespace

GEOSContextHandle_t H()
{
    return context().Handle;
}

// Always throws. The stored text is cleared first, so a later failure without a message of its own
// does not repeat this one.
void fail(const QString& operation)
{
    QString detail = QString::fromStdString(context().LastError);
    context().LastError.clear();
    if (detail.isEmpty())
        throw MapEngineError(QStringLiteral("Не удалось выполнить операцию \"%1\"").arg(operation));
    throw MapEngineError(QStringLiteral("Не удалось выполнить операцию \"%1\": %2").arg(operation, detail));
}

// Takes ownership of a fresh GEOS result, so a call can be wrapped directly; null is how GEOS
// reports failure.
GeomPtr check(GEOSGeometry* g, const QString& operation)
{
    if (!g)
        fail(operation);
    return GeomPtr(g);
}

char checkPredicate(char r, const QString& operation)
{
    // GEOS predicates return 0 for false, 1 for true and 2 for an error.
    if (r == 2)
        fail(operation);
    return r;
}

GeomPtr makePoint(const Point& p)
{
    return check(GEOSGeom_createPointFromXY_r(H(), p.X, p.Y), QStringLiteral("точка"));
}

GeomPtr makeLine(const PointList& pts)
{
    return check(GEOSGeom_createLineString_r(H(), makeSeq(pts)), QStringLiteral("линия"));
}

// The collection takes over its parts, so the pointers are released and the caller's vector is
// left empty. Reserving beforehand means push_back cannot fail on memory and lose a released
// pointer.
GeomPtr makeCollection(int type, std::vector<GeomPtr>& parts)
{
    std::vector<GEOSGeometry*> raw;
    raw.reserve(parts.size());
    for (auto& p : parts)
        raw.push_back(p.release());
    parts.clear();
    return check(GEOSGeom_createCollection_r(H(), type, raw.data(), static_cast<unsigned>(raw.size())),
                 QStringLiteral("коллекция"));
}

// Only neighbouring repeats are dropped: A, A, B, A becomes A, B, A, so a closing point survives.
PointList withoutRepeats(const PointList& pts)
{
    PointList out;
    out.reserve(pts.size());
    for (const Point& p : pts)
        if (out.isEmpty() || !(out.last() == p))
            out.append(p);
    return out;
}

// Descends into multipolygons and collections and passes over lines and points. The clones remain
// valid after g is destroyed.
void collectPolygons(const GEOSGeometry* g, std::vector<GeomPtr>& out)
{
    const int type = GEOSGeomTypeId_r(H(), g);
    if (type == GEOS_POLYGON) {
        if (!GEOSisEmpty_r(H(), g))
            out.push_back(GeomPtr(GEOSGeom_clone_r(H(), g)));
        return;
    }
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int n = GEOSGetNumGeometries_r(H(), g);
        for (int i = 0; i < n; ++i)
            collectPolygons(GEOSGetGeometryN_r(H(), g, i), out);
    }
}

RegionParts regionParts(const GeometryData& g)
{
    RegionParts r;
    for (const PointList& part : g.Parts) {
        if (part.isEmpty())
            continue;
        if (!finitePoints(part))
            throw MapEngineError(QStringLiteral("Объект содержит недопустимые координаты"));
        PointList ring = withoutRepeats(part);
        // Without this the closing point would count as a corner, and A, B, A would pass for a
        // triangle.
        if (ring.size() > 1 && ring.first() == ring.last())
            ring.removeLast();
        // Fewer than three distinct corners: no area.
        if (ring.size() < 3) {
            r.Degenerate.push_back(lineOrPoint(part));
            continue;
        }
        ring.append(ring.first());
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(H(), makeSeq(ring));
        if (!shell)
            fail(QStringLiteral("построение контура"));
        // The polygon takes over the shell, which is why the shell is not held in a GeomPtr.
        GeomPtr poly =
            check(GEOSGeom_createPolygon_r(H(), shell, nullptr, 0), QStringLiteral("построение полигона"));
        // The cheap exact test first: GEOS's validity check costs more than the rest together.
        if (!segments::ringSurelySimple(ring) && GEOSisValid_r(H(), poly.get()) != 1) {
            // Self-touching, crossing or doubled-back ring: the faces it encloses by the
            // even-odd rule.
            poly = evenOddRing(ring);
            if (!poly) {
                r.Degenerate.push_back(lineOrPoint(part));
                continue;
            }
        }
        double area = 0;
        GEOSArea_r(H(), poly.get(), &area);
        // Written as a negation so that an area that is not a number also counts as none.
        if (!(area > 0)) {
            r.Degenerate.push_back(lineOrPoint(part));
            continue;
        }
        // The symmetric difference applies the even-odd rule ring by ring: a ring inside another
        // cuts a hole, and one inside the hole is solid again. Nested squares with sides 10, 6 and
        // 2 give 100 - 36 + 4 = 68, in whatever order they are stored.
        if (!r.Area)
            r.Area = std::move(poly);
        else
            r.Area = check(GEOSSymDifference_r(H(), r.Area.get(), poly.get()),
                           QStringLiteral("сложение контуров"));
    }
    // Identical rings cancel out to an empty geometry. Resetting it lets callers test for null
    // alone.
    if (r.Area && GEOSisEmpty_r(H(), r.Area.get()))
        r.Area.reset();
    return r;
}

// Returns null when the object has nothing to convert, which predicates read as empty and
// requireGeos turns into an exception.
GeomPtr toGeos(const GeometryData& g)
{
    switch (g.Type) {
    case FeatureType::Symbol:
    case FeatureType::Text:
        if (!std::isfinite(g.Anchor.X) || !std::isfinite(g.Anchor.Y))
            throw MapEngineError(QStringLiteral("Объект содержит недопустимые координаты"));
        return makePoint(g.Anchor);
    case FeatureType::MultiPoint: {
        std::vector<GeomPtr> pts;
        for (const PointList& part : g.Parts) {
            if (!finitePoints(part))
                throw MapEngineError(QStringLiteral("Объект содержит недопустимые координаты"));
            for (const Point& p : part)
                pts.push_back(makePoint(p));
        }
        if (pts.empty())
            return nullptr;
        return makeCollection(GEOS_MULTIPOINT, pts);
    }
    case FeatureType::Polyline: {
        std::vector<GeomPtr> lines;
        for (const PointList& part : g.Parts) {
            if (part.isEmpty())
                continue;
            if (!finitePoints(part))
                throw MapEngineError(QStringLiteral("Объект содержит недопустимые координаты"));
            lines.push_back(lineOrPoint(part));
        }
        if (lines.empty())
            return nullptr;
        if (lines.size() == 1)
            return std::move(lines.front());
        // A section whose points coincide has become a point, which a multilinestring cannot hold,
        // so such a mix goes into a general collection.
        bool allLines = std::all_of(lines.begin(), lines.end(), [](const GeomPtr& l) {
            return GEOSGeomTypeId_r(H(), l.get()) == GEOS_LINESTRING;
        });
        return makeCollection(allLines ? GEOS_MULTILINESTRING : GEOS_GEOMETRYCOLLECTION, lines);
    }
    case FeatureType::Region: {
        RegionParts r = regionParts(g);
        // Area may be null here too, when the region has no rings or they cancel out.
        if (r.Degenerate.empty())
            return std::move(r.Area);
        std::vector<GeomPtr> all;
        if (r.Area)
            all.push_back(std::move(r.Area));
        for (auto& d : r.Degenerate)
            all.push_back(std::move(d));
        GeomPtr gc = makeCollection(GEOS_GEOMETRYCOLLECTION, all);
        // The union absorbs degenerate rings that the area already covers; those outside it remain
        // as lines or points.
        return check(GEOSUnaryUnion_r(H(), gc.get()), QStringLiteral("объединение частей"));
    }
    case FeatureType::Collection: {
        std::vector<GeomPtr> all;
        // Members that convert to null are skipped, so a collection made only of such members
        // gives null as well.
        for (const GeometryData& m : g.Members)
            if (GeomPtr mg = toGeos(m))
                all.push_back(std::move(mg));
        if (all.empty())
            return nullptr;
        GeomPtr gc = makeCollection(GEOS_GEOMETRYCOLLECTION, all);
        return check(GEOSUnaryUnion_r(H(), gc.get()), QStringLiteral("объединение частей"));
    }
    default:
        // Null, Unknown and Mixed objects end here and have no GEOS form, even if they hold parts.
        return nullptr;
    }
}

GeomPtr requireGeos(const GeometryData& g)
{
    GeomPtr r = toGeos(g);
    if (!r || GEOSisEmpty_r(H(), r.get()))
        throw MapEngineError(QStringLiteral("Пустой объект: у объекта нет точек"));
    return r;
}

void collectPieces(const GEOSGeometry* g, Pieces& out)
{
    // Leaving early keeps empty geometries out of the lists; an empty point has no coordinates to
    // read.
    if (GEOSisEmpty_r(H(), g))
        return;
    switch (GEOSGeomTypeId_r(H(), g)) {
    case GEOS_POINT: {
        double x = 0, y = 0;
        GEOSGeomGetX_r(H(), g, &x);
        GEOSGeomGetY_r(H(), g, &y);
        out.Points.append(Point(x, y));
        break;
    }
    case GEOS_LINESTRING:
    case GEOS_LINEARRING:
        out.Lines.append(seqPoints(g));
        break;
    case GEOS_POLYGON: {
        // The outer ring goes in before its holes, an order that region parts and EvenOddPolygons
        // rely on.
        out.Rings.append(seqPoints(GEOSGetExteriorRing_r(H(), g)));
        const int n = GEOSGetNumInteriorRings_r(H(), g);
        for (int i = 0; i < n; ++i)
            out.Rings.append(seqPoints(GEOSGetInteriorRingN_r(H(), g, i)));
        break;
    }
    // Multi-geometries and collections are opened recursively, so nesting does not show in the
    // result.
    default: {
        const int n = GEOSGetNumGeometries_r(H(), g);
        for (int i = 0; i < n; ++i)
            collectPieces(GEOSGetGeometryN_r(H(), g, i), out);
    }
    }
}

GeometryData fromPieces(const Pieces& p)
{
    GeometryData region, lines, points;
    if (!p.Rings.isEmpty()) {
        region.Type = FeatureType::Region;
        region.Parts = p.Rings;
    }
    if (!p.Lines.isEmpty()) {
        lines.Type = FeatureType::Polyline;
        lines.Parts = p.Lines;
    }
    if (!p.Points.isEmpty()) {
        if (p.Points.size() == 1) {
            points.Type = FeatureType::Symbol;
            points.Anchor = p.Points.first();
        } else {
            points.Type = FeatureType::MultiPoint;
            points.Parts.append(p.Points);
        }
    }
    // One kind of piece gives a plain object, several give a Collection and none gives a Null
    // object.
    const int kinds = int(region.Type != FeatureType::Null) + int(lines.Type != FeatureType::Null) +
                      int(points.Type != FeatureType::Null);
    if (kinds == 0)
        return GeometryData();
    if (kinds == 1)
        return region.Type != FeatureType::Null ? region : lines.Type != FeatureType::Null ? lines : points;
    GeometryData c;
    c.Type = FeatureType::Collection;
    if (region.Type != FeatureType::Null)
        c.Members.append(region);
    if (lines.Type != FeatureType::Null)
        c.Members.append(lines);
    if (points.Type != FeatureType::Null) {
        // Members of a collection are regions, polylines and multipoints, so a single point is
        // stored here as a multipoint of one.
        if (points.Type == FeatureType::Symbol) {
            points.Type = FeatureType::MultiPoint;
            points.Parts = {PointList{points.Anchor}};
        }
        c.Members.append(points);
    }
    return c;
}

GeometryData fromGeos(const GEOSGeometry* g)
{
    Pieces p;
    if (g)
        collectPieces(g, p);
    return fromPieces(p);
}

GeometryData regionOf(const GEOSGeometry* g)
{
    Pieces p;
    if (g)
        collectPieces(g, p);
    // With lines and points dropped, the result is either a Region or, when no rings remain, a
    // Null object.
    p.Lines.clear();
    p.Points.clear();
    return fromPieces(p);
}

} // namespace engine::geos
