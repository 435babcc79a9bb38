/*
 * Finds where segments meet and whether a ring crosses itself. Which side a point lies on comes
 * from GEOS's sign; plain double arithmetic is left for the place of a proper crossing and for
 * positions along a segment. For two objects, segmentChains flattens one into point lists, and
 * hitsOnSegment runs segmentHits over them and sorts the result. For a single ring, ringCrossing
 * and ringSurelySimple sweep its sides by least X, and checkRegionSimple turns a crossing into an
 * exception.
 */
#include "engine/geometry/SegmentArithmetic.h"

#include "engine/MapEngineError.h"
#include "engine/geometry/GeosConversion.h"

#include <algorithm>
#include <cmath>

namespace engine::segments {

using geos::H;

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
    // Orientation 0 only puts p on the endless line: for (0, 0)-(2, 2) the point (3, 3) gives 0
    // too, and the box rules it out.
    return inBox(a, b, p) && orientation(a, b, p) == 0;
}

double paramOn(const Point& a1, const Point& a2, const Point& p)
{
    const double dx = a2.X - a1.X, dy = a2.Y - a1.Y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return 0;
    // Not clamped: a point projecting beyond an end gives a value below 0 or above 1, so callers
    // establish first that p is on the segment. For (0, 0)-(4, 0), the point (1, 3) gives 0.25.
    return ((p.X - a1.X) * dx + (p.Y - a1.Y) * dy) / len2;
}

void segmentHits(const Point& a1, const Point& a2, Point b1, Point b2, std::vector<Hit>& hits)
{
    if (b2.X < b1.X || (b2.X == b1.X && b2.Y < b1.Y))
        std::swap(b1, b2);
    // The comparisons are strict, so boxes that merely touch go on to the exact tests and a common
    // end is not lost.
    if (std::max(a1.X, a2.X) < std::min(b1.X, b2.X) || std::max(b1.X, b2.X) < std::min(a1.X, a2.X) ||
        std::max(a1.Y, a2.Y) < std::min(b1.Y, b2.Y) || std::max(b1.Y, b2.Y) < std::min(a1.Y, a2.Y))
        return;
    const bool aDegenerate = a1 == a2, bDegenerate = b1 == b2;
    // Zero-length segments are settled here because every point has orientation 0 to them; the
    // general tests below would report such a point once for each of its two equal ends.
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
    // Opposite signs both ways mean that each segment has its ends strictly on both sides of the
    // other, so there is one inner common point.
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        // Proper crossing: the point on a's segment.
        const double rx = a2.X - a1.X, ry = a2.Y - a1.Y;
        const double sx = b2.X - b1.X, sy = b2.Y - b1.Y;
        const double den = rx * sy - ry * sx;
        // For a = (0, 0)-(4, 0) and b = (1, -1)-(1, 1), den is 4 * 2 = 8 and t is 2 / 8 = 0.25,
        // which gives the point (1, 0).
        const double t = ((b1.X - a1.X) * sy - (b1.Y - a1.Y) * sx) / den;
        hits.push_back({t, Point(a1.X + t * rx, a1.Y + t * ry)});
        return;
    }
    // Touching and collinear overlaps: the vertices lying on the other segment, exactly.
    if (o3 == 0 && inBox(b1, b2, a1))
        hits.push_back({0, a1});
    if (o4 == 0 && inBox(b1, b2, a2))
        hits.push_back({1, a2});
    // An end shared by both segments is found from each side and appended twice: (0, 0)-(4, 0)
    // with (4, 0)-(4, 3) gives two hits with T = 1 at (4, 0). Repeats are kept, so callers have to
    // cope with them.
    if (o1 == 0 && inBox(a1, a2, b1))
        hits.push_back({paramOn(a1, a2, b1), b1});
    if (o2 == 0 && inBox(a1, a2, b2))
        hits.push_back({paramOn(a1, a2, b2), b2});
}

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
            // An open ring gets its first point again so that its closing side is among the
            // segments. With two points that would only repeat the same segment backwards, so they
            // stay as they are.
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

std::vector<Hit> hitsOnSegment(const Point& a1, const Point& a2, const QList<PointList>& bChains)
{
    std::vector<Hit> hits;
    for (const PointList& chain : bChains) {
        // A lone point has no following corner, so the pair loop below would skip it; it is passed
        // as a segment of zero length instead.
        if (chain.size() == 1) {
            segmentHits(a1, a2, chain[0], chain[0], hits);
            continue;
        }
        for (int j = 0; j + 1 < chain.size(); ++j)
            segmentHits(a1, a2, chain[j], chain[j + 1], hits);
    }
    // Stable, so hits with the same T keep the order of the chains they came from.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.T < y.T; });
    return hits;
}

bool containsExact(const PointList& list, const Point& p)
{
    // Equality without a tolerance: a point computed another way may differ in the last place and
    // not be found.
    for (const Point& q : list)
        if (q == p)
            return true;
    return false;
}

bool ringCrossing(const PointList& part, Point& where)
{
    PointList ring = geos::withoutRepeats(part);
    // The closing point goes, so the n corners left are also n sides, side i running from corner i
    // to corner (i + 1) % n.
    if (ring.size() > 1 && ring.first() == ring.last())
        ring.removeLast();
    const int n = ring.size();
    // In a triangle every two sides are neighbours, so there is no pair to test.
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
        // Sides are ordered by least X, so the first one starting beyond this side's greatest X
        // ends the search: all later ones start no earlier. The crossing reported is therefore the
        // first in this order, not along the ring.
        for (size_t u = s + 1; u < segs.size() && segs[u].MinX <= segs[s].MaxX; ++u) {
            const int j = segs[u].I;
            if (std::abs(i - j) == 1 || std::abs(i - j) == n - 1)
                continue; // neighbours share a corner
            const Point& b1 = ring[j];
            const Point& b2 = ring[(j + 1) % n];
            const int o1 = orientation(a1, a2, b1), o2 = orientation(a1, a2, b2);
            const int o3 = orientation(b1, b2, a1), o4 = orientation(b1, b2, a2);
            // Only proper crossings count; a ring that touches itself at a corner or runs back
            // along its own side passes.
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

bool ringSurelySimple(const PointList& closedRing)
{
    // The last point repeats the first, so n counts the sides, and closedRing[i + 1] needs no
    // wrapping.
    const int n = closedRing.size() - 1;
    if (n < 3)
        return false;
    // A corner whose sides lie on one line may turn back: left to the full check.
    for (int i = 0; i < n; ++i)
        if (orientation(closedRing[(i + n - 1) % n], closedRing[i], closedRing[i + 1]) == 0)
            return false;
    struct Seg {
        int I;
        double MinX, MaxX, MinY, MaxY;
    };
    std::vector<Seg> segs;
    segs.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Point& a = closedRing[i];
        const Point& b = closedRing[i + 1];
        segs.push_back({i, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y)});
    }
    std::sort(segs.begin(), segs.end(), [](const Seg& x, const Seg& y) { return x.MinX < y.MinX; });
    for (size_t s = 0; s < segs.size(); ++s) {
        const Seg& first = segs[s];
        for (size_t u = s + 1; u < segs.size() && segs[u].MinX <= first.MaxX; ++u) {
            const Seg& second = segs[u];
            const int i = first.I, j = second.I;
            if (std::abs(i - j) == 1 || std::abs(i - j) == n - 1)
                continue; // neighbours share a corner, checked above
            // The sort limits pairs by X only; this drops those apart in Y before the four
            // orientation calls.
            if (second.MinY > first.MaxY || second.MaxY < first.MinY)
                continue;
            const Point &a1 = closedRing[i], &a2 = closedRing[i + 1];
            const Point &b1 = closedRing[j], &b2 = closedRing[j + 1];
            // Two sides cannot meet when one lies strictly to one side of the other's line. A zero
            // product proves nothing for that line, so the other line is tried as well.
            const bool apart = orientation(a1, a2, b1) * orientation(a1, a2, b2) > 0 ||
                               orientation(b1, b2, a1) * orientation(b1, b2, a2) > 0;
            if (!apart)
                return false;
        }
    }
    return true;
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
    // Rings are tested one by one; crossings between two rings of a region are not looked for.
    for (const PointList& part : g.Parts) {
        Point at;
        if (ringCrossing(part, at))
            throw MapEngineError(QStringLiteral("Объект самопересекается в точке (%1; %2)")
                                     .arg(at.X, 0, 'f', 4)
                                     .arg(at.Y, 0, 'f', 4));
    }
}

} // namespace engine::segments
