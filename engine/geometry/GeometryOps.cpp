#define GEOS_USE_ONLY_R_API
#include "engine/geometry/GeometryOps.h"

#include "engine/MapEngineError.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace {

// ---------------------------------------------------------------------------------------------
// GEOS context: one per thread, errors collected for the exception text.

struct GeosContext {
    GEOSContextHandle_t Handle = nullptr;
    std::string LastError;

    GeosContext()
    {
        Handle = GEOS_init_r();
        GEOSContext_setErrorMessageHandler_r(Handle, &GeosContext::onError, this);
        GEOSContext_setNoticeMessageHandler_r(Handle, &GeosContext::onNotice, this);
    }
    ~GeosContext() { GEOS_finish_r(Handle); }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;

    static void onError(const char* message, void* self)
    {
        static_cast<GeosContext*>(self)->LastError = message;
    }
    static void onNotice(const char*, void*) {}
};

GeosContext& context()
{
    thread_local GeosContext ctx;
    return ctx;
}

GEOSContextHandle_t H()
{
    return context().Handle;
}

struct GeomDeleter {
    void operator()(GEOSGeometry* g) const
    {
        if (g)
            GEOSGeom_destroy_r(H(), g);
    }
};
using GeomPtr = std::unique_ptr<GEOSGeometry, GeomDeleter>;

[[noreturn]] void fail(const QString& operation)
{
    QString detail = QString::fromStdString(context().LastError);
    context().LastError.clear();
    if (detail.isEmpty())
        throw MapEngineError(QStringLiteral("Не удалось выполнить операцию \"%1\"").arg(operation));
    throw MapEngineError(QStringLiteral("Не удалось выполнить операцию \"%1\": %2").arg(operation, detail));
}

GeomPtr check(GEOSGeometry* g, const QString& operation)
{
    if (!g)
        fail(operation);
    return GeomPtr(g);
}

char checkPredicate(char r, const QString& operation)
{
    if (r == 2)
        fail(operation);
    return r;
}

// ---------------------------------------------------------------------------------------------
// GeometryData -> GEOS

GEOSCoordSequence* makeSeq(const PointList& pts)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(H(), static_cast<unsigned>(pts.size()), 2);
    for (int i = 0; i < pts.size(); ++i)
        GEOSCoordSeq_setXY_r(H(), seq, static_cast<unsigned>(i), pts[i].X, pts[i].Y);
    return seq;
}

GeomPtr makePoint(const Point& p)
{
    return check(GEOSGeom_createPointFromXY_r(H(), p.X, p.Y), QStringLiteral("точка"));
}

GeomPtr makeLine(const PointList& pts)
{
    return check(GEOSGeom_createLineString_r(H(), makeSeq(pts)), QStringLiteral("линия"));
}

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

// Consecutive repeats dropped (a ring's closing point is kept as given).
PointList withoutRepeats(const PointList& pts)
{
    PointList out;
    out.reserve(pts.size());
    for (const Point& p : pts)
        if (out.isEmpty() || !(out.last() == p))
            out.append(p);
    return out;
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
    PointList clean = withoutRepeats(pts);
    if (clean.size() == 1)
        return makePoint(clean.first());
    return makeLine(clean);
}

// Keeps the polygonal members of a geometry (MakeValid may leave collapsed lines beside them).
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

// Crossing-number test of a point against a closed ring (points strictly inside a face only).
bool oddCrossings(const PointList& ring, double px, double py)
{
    bool inside = false;
    const int n = ring.size();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = ring[i];
        const Point& b = ring[j];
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
    GeomPtr noded = check(GEOSUnaryUnion_r(H(), line.get()), QStringLiteral("разбор контура"));
    const GEOSGeometry* in[] = {noded.get()};
    GeomPtr faces = check(GEOSPolygonize_r(H(), in, 1), QStringLiteral("разбор контура"));
    std::vector<GeomPtr> kept;
    const int n = GEOSGetNumGeometries_r(H(), faces.get());
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(H(), faces.get(), i);
        GeomPtr p = check(GEOSPointOnSurface_r(H(), face), QStringLiteral("разбор контура"));
        double x = 0, y = 0;
        GEOSGeomGetX_r(H(), p.get(), &x);
        GEOSGeomGetY_r(H(), p.get(), &y);
        if (oddCrossings(closedRing, x, y))
            kept.push_back(GeomPtr(GEOSGeom_clone_r(H(), face)));
    }
    if (kept.empty())
        return nullptr;
    if (kept.size() == 1)
        return std::move(kept.front());
    GeomPtr all = makeCollection(GEOS_GEOMETRYCOLLECTION, kept);
    return check(GEOSUnaryUnion_r(H(), all.get()), QStringLiteral("разбор контура"));
}

// The area a region covers by the even-odd rule, and its parts that enclose no area.
struct RegionParts {
    GeomPtr Area;                    // polygonal or null
    std::vector<GeomPtr> Degenerate; // points and lines
};

RegionParts regionParts(const GeometryData& g)
{
    RegionParts r;
    for (const PointList& part : g.Parts) {
        if (part.isEmpty())
            continue;
        if (!finitePoints(part))
            throw MapEngineError(QStringLiteral("Объект содержит недопустимые координаты"));
        PointList ring = withoutRepeats(part);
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
        GeomPtr poly =
            check(GEOSGeom_createPolygon_r(H(), shell, nullptr, 0), QStringLiteral("построение полигона"));
        if (GEOSisValid_r(H(), poly.get()) != 1) {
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
        if (!(area > 0)) {
            r.Degenerate.push_back(lineOrPoint(part));
            continue;
        }
        if (!r.Area)
            r.Area = std::move(poly);
        else
            r.Area = check(GEOSSymDifference_r(H(), r.Area.get(), poly.get()),
                           QStringLiteral("сложение контуров"));
    }
    if (r.Area && GEOSisEmpty_r(H(), r.Area.get()))
        r.Area.reset();
    return r;
}

// The whole object as one GEOS geometry (null for an empty object).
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
        bool allLines = std::all_of(lines.begin(), lines.end(), [](const GeomPtr& l) {
            return GEOSGeomTypeId_r(H(), l.get()) == GEOS_LINESTRING;
        });
        return makeCollection(allLines ? GEOS_MULTILINESTRING : GEOS_GEOMETRYCOLLECTION, lines);
    }
    case FeatureType::Region: {
        RegionParts r = regionParts(g);
        if (r.Degenerate.empty())
            return std::move(r.Area);
        std::vector<GeomPtr> all;
        if (r.Area)
            all.push_back(std::move(r.Area));
        for (auto& d : r.Degenerate)
            all.push_back(std::move(d));
        GeomPtr gc = makeCollection(GEOS_GEOMETRYCOLLECTION, all);
        return check(GEOSUnaryUnion_r(H(), gc.get()), QStringLiteral("объединение частей"));
    }
    case FeatureType::Collection: {
        std::vector<GeomPtr> all;
        for (const GeometryData& m : g.Members)
            if (GeomPtr mg = toGeos(m))
                all.push_back(std::move(mg));
        if (all.empty())
            return nullptr;
        GeomPtr gc = makeCollection(GEOS_GEOMETRYCOLLECTION, all);
        return check(GEOSUnaryUnion_r(H(), gc.get()), QStringLiteral("объединение частей"));
    }
    default:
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

// ---------------------------------------------------------------------------------------------
// GEOS -> GeometryData

PointList seqPoints(const GEOSGeometry* line)
{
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

struct Pieces {
    QList<PointList> Rings; // outer ring then holes, polygon by polygon
    QList<PointList> Lines;
    PointList Points;
};

void collectPieces(const GEOSGeometry* g, Pieces& out)
{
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
        out.Rings.append(seqPoints(GEOSGetExteriorRing_r(H(), g)));
        const int n = GEOSGetNumInteriorRings_r(H(), g);
        for (int i = 0; i < n; ++i)
            out.Rings.append(seqPoints(GEOSGetInteriorRingN_r(H(), g, i)));
        break;
    }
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

// Only the polygonal result as a region (Null when there is none).
GeometryData regionOf(const GEOSGeometry* g)
{
    Pieces p;
    if (g)
        collectPieces(g, p);
    p.Lines.clear();
    p.Points.clear();
    return fromPieces(p);
}

// ---------------------------------------------------------------------------------------------
// Plane helpers shared by IntersectionPoints and the splitting erase.

int orientation(const Point& a, const Point& b, const Point& p)
{
    return GEOSOrientationIndex_r(H(), a.X, a.Y, b.X, b.Y, p.X, p.Y);
}

bool inBox(const Point& a, const Point& b, const Point& p)
{
    return p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) && p.Y >= std::min(a.Y, b.Y) &&
           p.Y <= std::max(a.Y, b.Y);
}

bool onSegment(const Point& a, const Point& b, const Point& p)
{
    return inBox(a, b, p) && orientation(a, b, p) == 0;
}

struct Hit {
    double T; // position along the segment of a, 0..1
    Point P;
};

double paramOn(const Point& a1, const Point& a2, const Point& p)
{
    const double dx = a2.X - a1.X, dy = a2.Y - a1.Y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return 0;
    return ((p.X - a1.X) * dx + (p.Y - a1.Y) * dy) / len2;
}

// Common points of segment a1-a2 with segment b1-b2. b's ends are put in a fixed order first, so
// that a segment met forwards and backwards (a there-and-back line) gives bit-identical points.
void segmentHits(const Point& a1, const Point& a2, Point b1, Point b2, std::vector<Hit>& hits)
{
    if (b2.X < b1.X || (b2.X == b1.X && b2.Y < b1.Y))
        std::swap(b1, b2);
    if (std::max(a1.X, a2.X) < std::min(b1.X, b2.X) || std::max(b1.X, b2.X) < std::min(a1.X, a2.X) ||
        std::max(a1.Y, a2.Y) < std::min(b1.Y, b2.Y) || std::max(b1.Y, b2.Y) < std::min(a1.Y, a2.Y))
        return;
    const bool aDegenerate = a1 == a2, bDegenerate = b1 == b2;
    if (aDegenerate || bDegenerate) {
        if (aDegenerate && bDegenerate) {
            if (a1 == b1)
                hits.push_back({0, a1});
        } else if (aDegenerate) {
            if (onSegment(b1, b2, a1))
                hits.push_back({0, a1});
        } else if (onSegment(a1, a2, b1)) {
            hits.push_back({paramOn(a1, a2, b1), b1});
        }
        return;
    }
    const int o1 = orientation(a1, a2, b1), o2 = orientation(a1, a2, b2);
    const int o3 = orientation(b1, b2, a1), o4 = orientation(b1, b2, a2);
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        // Proper crossing: the point on a's segment.
        const double rx = a2.X - a1.X, ry = a2.Y - a1.Y;
        const double sx = b2.X - b1.X, sy = b2.Y - b1.Y;
        const double den = rx * sy - ry * sx;
        const double t = ((b1.X - a1.X) * sy - (b1.Y - a1.Y) * sx) / den;
        hits.push_back({t, Point(a1.X + t * rx, a1.Y + t * ry)});
        return;
    }
    // Touching and collinear overlaps: the vertices lying on the other segment, exactly.
    if (o3 == 0 && inBox(b1, b2, a1))
        hits.push_back({0, a1});
    if (o4 == 0 && inBox(b1, b2, a2))
        hits.push_back({1, a2});
    if (o1 == 0 && inBox(a1, a2, b1))
        hits.push_back({paramOn(a1, a2, b1), b1});
    if (o2 == 0 && inBox(a1, a2, b2))
        hits.push_back({paramOn(a1, a2, b2), b2});
}

// Segments of an object: rings as stored (closed when the ring is stored closed), sections,
// and points as zero-length segments.
QList<PointList> segmentChains(const GeometryData& g)
{
    QList<PointList> chains;
    switch (g.Type) {
    case FeatureType::Symbol:
    case FeatureType::Text:
        chains.append(PointList{g.Anchor});
        break;
    case FeatureType::MultiPoint:
        for (const PointList& part : g.Parts)
            for (const Point& p : part)
                chains.append(PointList{p});
        break;
    case FeatureType::Region:
        for (const PointList& part : g.Parts) {
            if (part.isEmpty())
                continue;
            PointList ring = part;
            if (ring.size() > 2 && !(ring.first() == ring.last()))
                ring.append(ring.first());
            chains.append(ring);
        }
        break;
    case FeatureType::Polyline:
        for (const PointList& part : g.Parts)
            if (!part.isEmpty())
                chains.append(part);
        break;
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            chains.append(segmentChains(m));
        break;
    default:
        break;
    }
    return chains;
}

// Hits of one segment of a against all of b, ordered along the segment.
std::vector<Hit> hitsOnSegment(const Point& a1, const Point& a2, const QList<PointList>& bChains)
{
    std::vector<Hit> hits;
    for (const PointList& chain : bChains) {
        if (chain.size() == 1) {
            segmentHits(a1, a2, chain[0], chain[0], hits);
            continue;
        }
        for (int j = 0; j + 1 < chain.size(); ++j)
            segmentHits(a1, a2, chain[j], chain[j + 1], hits);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.T < y.T; });
    return hits;
}

bool containsExact(const PointList& list, const Point& p)
{
    for (const Point& q : list)
        if (q == p)
            return true;
    return false;
}

// The first proper crossing of two edges of one ring, if any.
bool ringCrossing(const PointList& part, Point& where)
{
    PointList ring = withoutRepeats(part);
    if (ring.size() > 1 && ring.first() == ring.last())
        ring.removeLast();
    const int n = ring.size();
    if (n < 4)
        return false;
    struct Seg {
        int I;
        double MinX, MaxX;
    };
    std::vector<Seg> segs;
    segs.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];
        segs.push_back({i, std::min(a.X, b.X), std::max(a.X, b.X)});
    }
    std::sort(segs.begin(), segs.end(), [](const Seg& x, const Seg& y) { return x.MinX < y.MinX; });
    for (size_t s = 0; s < segs.size(); ++s) {
        const int i = segs[s].I;
        const Point& a1 = ring[i];
        const Point& a2 = ring[(i + 1) % n];
        for (size_t u = s + 1; u < segs.size() && segs[u].MinX <= segs[s].MaxX; ++u) {
            const int j = segs[u].I;
            if (std::abs(i - j) == 1 || std::abs(i - j) == n - 1)
                continue; // neighbours share a corner
            const Point& b1 = ring[j];
            const Point& b2 = ring[(j + 1) % n];
            const int o1 = orientation(a1, a2, b1), o2 = orientation(a1, a2, b2);
            const int o3 = orientation(b1, b2, a1), o4 = orientation(b1, b2, a2);
            if (o1 * o2 < 0 && o3 * o4 < 0) {
                std::vector<Hit> h;
                segmentHits(a1, a2, b1, b2, h);
                where = h.empty() ? a1 : h.front().P;
                return true;
            }
        }
    }
    return false;
}

void checkRegionSimple(const GeometryData& g)
{
    if (g.Type == FeatureType::Collection) {
        for (const GeometryData& m : g.Members)
            checkRegionSimple(m);
        return;
    }
    if (g.Type != FeatureType::Region)
        return;
    for (const PointList& part : g.Parts) {
        Point at;
        if (ringCrossing(part, at))
            throw MapEngineError(QStringLiteral("Объект самопересекается в точке (%1; %2)")
                                     .arg(at.X, 0, 'f', 4)
                                     .arg(at.Y, 0, 'f', 4));
    }
}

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

// Polyline sections of a broken at the common points with b (the erase of a line by a line).
GeometryData breakLines(const GeometryData& target, const GeometryData& eraser)
{
    const QList<PointList> bChains = segmentChains(eraser);
    GeometryData out;
    out.Type = FeatureType::Polyline;
    out.Smooth = target.Smooth;
    for (const PointList& part : target.Parts) {
        if (part.isEmpty())
            continue;
        if (part.size() == 1) {
            out.Parts.append(part);
            continue;
        }
        PointList current{part.first()};
        for (int i = 0; i + 1 < part.size(); ++i) {
            const Point& a1 = part[i];
            const Point& a2 = part[i + 1];
            bool cutAtEnd = false;
            for (const Hit& h : hitsOnSegment(a1, a2, bChains)) {
                if (!(h.P == current.last()))
                    current.append(h.P);
                else if (current.size() == 1)
                    continue; // already broken here
                out.Parts.append(current);
                current = PointList{h.P};
                if (h.P == a2)
                    cutAtEnd = true;
            }
            if (!cutAtEnd)
                current.append(a2);
        }
        if (current.size() > 1)
            out.Parts.append(current);
    }
    return out;
}

// Both point lists with their common points inserted, each point computed once (on the
// segment of `a`, as IntersectionPoints does) and put into both, so that the noding that follows
// meets them at identical vertices.
void insertCrossings(QList<PointList>& a, QList<PointList>& b)
{
    struct Insert {
        double T;
        Point P;
    };
    QList<QList<std::vector<Insert>>> aIns, bIns;
    for (const PointList& r : a)
        aIns.append(QList<std::vector<Insert>>(std::max<qsizetype>(0, r.size() - 1)));
    for (const PointList& r : b)
        bIns.append(QList<std::vector<Insert>>(std::max<qsizetype>(0, r.size() - 1)));
    for (int ra = 0; ra < a.size(); ++ra)
        for (int i = 0; i + 1 < a[ra].size(); ++i)
            for (int rb = 0; rb < b.size(); ++rb)
                for (int j = 0; j + 1 < b[rb].size(); ++j) {
                    std::vector<Hit> hits;
                    segmentHits(a[ra][i], a[ra][i + 1], b[rb][j], b[rb][j + 1], hits);
                    for (const Hit& h : hits) {
                        aIns[ra][i].push_back({h.T, h.P});
                        bIns[rb][j].push_back({paramOn(b[rb][j], b[rb][j + 1], h.P), h.P});
                    }
                }
    auto rebuild = [](QList<PointList>& lists, QList<QList<std::vector<Insert>>>& ins) {
        for (int r = 0; r < lists.size(); ++r) {
            const PointList& src = lists[r];
            if (src.size() < 2)
                continue;
            PointList out{src.first()};
            for (int i = 0; i + 1 < src.size(); ++i) {
                std::vector<Insert>& v = ins[r][i];
                std::stable_sort(v.begin(), v.end(),
                                 [](const Insert& x, const Insert& y) { return x.T < y.T; });
                for (const Insert& p : v)
                    if (!(p.P == out.last()) && !(p.P == src[i + 1]))
                        out.append(p.P);
                out.append(src[i + 1]);
            }
            lists[r] = out;
        }
    };
    rebuild(a, aIns);
    rebuild(b, bIns);
}

// A region split along a line: the faces of the noded union of its boundary and the line that
// lie inside the region, each face its outer ring then its holes. The split vertices are those
// IntersectionPoints gives for the region's rings.
GeometryData splitRegion(const GeometryData& target, const GeometryData& eraser)
{
    GeomPtr area = regionParts(target).Area;
    if (!area)
        return target;
    Pieces boundary;
    collectPieces(area.get(), boundary);
    QList<PointList> rings = boundary.Rings;
    QList<PointList> cuts;
    for (const PointList& chain : segmentChains(eraser)) {
        PointList c = withoutRepeats(chain);
        if (c.size() > 1)
            cuts.append(c);
    }
    insertCrossings(rings, cuts);
    std::vector<GeomPtr> lines;
    for (const PointList& r : rings)
        lines.push_back(makeLine(r));
    for (const PointList& c : cuts)
        lines.push_back(makeLine(c));
    GeomPtr all = makeCollection(GEOS_GEOMETRYCOLLECTION, lines);
    GeomPtr noded = check(GEOSUnaryUnion_r(H(), all.get()), QStringLiteral("разрезание"));
    const GEOSGeometry* in[] = {noded.get()};
    GeomPtr faces = check(GEOSPolygonize_r(H(), in, 1), QStringLiteral("разрезание"));
    Pieces pieces;
    const int n = GEOSGetNumGeometries_r(H(), faces.get());
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(H(), faces.get(), i);
        GeomPtr inner = check(GEOSPointOnSurface_r(H(), face), QStringLiteral("разрезание"));
        if (checkPredicate(GEOSIntersects_r(H(), area.get(), inner.get()), QStringLiteral("разрезание")) &&
            !checkPredicate(GEOSTouches_r(H(), area.get(), inner.get()), QStringLiteral("разрезание")))
            collectPieces(face, pieces);
    }
    GeometryData out = fromPieces(pieces);
    return out.Type == FeatureType::Null ? target : out;
}

// Sections of both lines; sections whose ends are exactly equal are joined.
QList<PointList> joinSections(QList<PointList> parts)
{
    auto closed = [](const PointList& p) { return p.size() > 1 && p.first() == p.last(); };
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = 0; i < parts.size() && !merged; ++i) {
            if (parts[i].size() < 2 || closed(parts[i]))
                continue;
            for (int j = i + 1; j < parts.size() && !merged; ++j) {
                PointList& a = parts[i];
                PointList b = parts[j];
                if (b.size() < 2 || closed(b))
                    continue;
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
                a = joined;
                parts.removeAt(j);
                merged = true;
            }
        }
    }
    return parts;
}

void addPoints(const GeometryData& g, PointList& out)
{
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text)
        out.append(g.Anchor);
    else if (g.Type == FeatureType::MultiPoint)
        for (const PointList& part : g.Parts)
            out.append(part);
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
    if (!ga || !gb || GEOSisEmpty_r(H(), ga.get()) || GEOSisEmpty_r(H(), gb.get()))
        return false;
    return checkPredicate(GEOSIntersects_r(H(), ga.get(), gb.get()),
                          QStringLiteral("проверка пересечения")) == 1;
}

bool GeometryOps::CentroidWithin(const GeometryData& a, const GeometryData& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    GeomPtr gb = toGeos(b);
    if (!gb || GEOSisEmpty_r(H(), gb.get()))
        return false;
    GeomPtr c = makePoint(InteriorPoint(a));
    return checkPredicate(GEOSIntersects_r(H(), gb.get(), c.get()), QStringLiteral("проверка положения")) ==
           1;
}

bool GeometryOps::EntirelyWithin(const GeometryData& a, const GeometryData& b)
{
    GeomPtr ga = toGeos(a), gb = toGeos(b);
    if (!ga || !gb || GEOSisEmpty_r(H(), ga.get()) || GEOSisEmpty_r(H(), gb.get()))
        return false;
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
    GeomPtr all = makeCollection(GEOS_GEOMETRYCOLLECTION, buffers);
    GeomPtr u = check(GEOSUnaryUnion_r(H(), all.get()), QStringLiteral("буфер"));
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
        if (r.Type != FeatureType::Null)
            return r;
    }
    return fromGeos(u.get());
}

GeometryData GeometryOps::EraseFeature(const GeometryData& target, const GeometryData& eraser)
{
    requireNotEmpty(target);
    requireNotEmpty(eraser);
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
    if (target.Type == FeatureType::Region)
        return regionOf(d.get());
    GeometryData out = fromGeos(d.get());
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
        if (chain.size() == 1) {
            for (const Hit& h : hitsOnSegment(chain[0], chain[0], bChains))
                if (!containsExact(out, h.P))
                    out.append(h.P);
            continue;
        }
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
    GeomPtr area = regionParts(g).Area;
    if (!area)
        return 0.0;
    double v = 0;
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
