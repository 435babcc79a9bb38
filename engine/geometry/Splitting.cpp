/*
 * Cuts geometry where it meets an eraser, which only marks where to cut: none of its own area is
 * taken away. Polylines are walked segment by segment and a piece is closed at each hit. Regions
 * go through GEOS: ring and cutter lines first receive their common points, are then unioned into
 * noded lines and polygonized, and the faces lying in the original area are gathered as the
 * result.
 */
#include "engine/geometry/Splitting.h"

#include "engine/geometry/GeosConversion.h"
#include "engine/geometry/SegmentArithmetic.h"

#include <algorithm>

namespace engine::splitting {

using namespace geos;
using namespace segments;

namespace {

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
    // One bucket per segment, so a ring of 5 points gets 4; the clamp keeps an empty list from
    // asking for -1.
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
                        // h.T runs along the segment of a and cannot order points on b, so the
                        // position there is worked out separately.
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
                // Hits arrive in the order of the other list's segments: crossings found at 0.7
                // and then 0.2 must go in as 0.2, 0.7, or the line would double back.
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

} // namespace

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
                // With a hit at x = 4 on a segment from 0 to 10, the piece 0-4 is stored and
                // current restarts at 4. A hit on a shared vertex can turn up again at the start
                // of the next segment; current then holds just that point, and no empty piece
                // results.
                if (!(h.P == current.last()))
                    current.append(h.P);
                else if (current.size() == 1)
                    continue; // already broken here
                out.Parts.append(current);
                current = PointList{h.P};
                if (h.P == a2)
                    cutAtEnd = true;
            }
            // After a cut at a2 current already starts there; appending it again would repeat the
            // vertex.
            if (!cutAtEnd)
                current.append(a2);
        }
        if (current.size() > 1)
            out.Parts.append(current);
    }
    return out;
}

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
    // Polygonizing needs lines that meet only at their ends; the union splits them at the inserted
    // vertices and merges overlaps.
    GeomPtr noded = check(GEOSUnaryUnion_r(H(), all.get()), QStringLiteral("разрезание"));
    const GEOSGeometry* in[] = {noded.get()};
    GeomPtr faces = check(GEOSPolygonize_r(H(), in, 1), QStringLiteral("разрезание"));
    Pieces pieces;
    const int n = GEOSGetNumGeometries_r(H(), faces.get());
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(H(), faces.get(), i);
        // Holes, and loops closed by cutters outside the region, become faces too. A point inside
        // each face tells them apart: it must lie in the area and not merely on its boundary.
        GeomPtr inner = check(GEOSPointOnSurface_r(H(), face), QStringLiteral("разрезание"));
        if (checkPredicate(GEOSIntersects_r(H(), area.get(), inner.get()), QStringLiteral("разрезание")) &&
            !checkPredicate(GEOSTouches_r(H(), area.get(), inner.get()), QStringLiteral("разрезание")))
            collectPieces(face, pieces);
    }
    GeometryData out = fromPieces(pieces);
    // When no face is kept, the region comes back whole.
    return out.Type == FeatureType::Null ? target : out;
}

} // namespace engine::splitting
