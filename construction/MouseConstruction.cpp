/*
 * Computes the result of four mouse constructions, either as a draft to draw or as the final
 * geometry. BuildMouseConstruction picks the point and the builder; in mode 0 the builder measures
 * a value from that point, stores it through Measure in ConstructionParams and reads it back from
 * there, so that a typed value takes the same path afterwards. The final extension and parallel
 * side change the window's OperationTarget in place, while the parallel shift and the circle hand
 * a new object back in Out. No builder calls Update, and false means that there is nothing to draw
 * or write.
 */
#include "construction/MouseConstruction.h"

#include "construction/ConstructionSettings.h"
#include "construction/FeatureWriting.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Map.h"
#include "engine/geometry/GeometryOps.h"

#include <cmath>

namespace {

using engine::Point;

constexpr int RegionCode = static_cast<int>(engine::FeatureType::Region);

bool IsRegion(const engine::Feature& F)
{
    return F.Type() == engine::FeatureType::Region;
}

// The measured value, rounded as it is shown, becomes the remembered one. A measured 0 builds
// nothing and is not remembered: the next dialog would refuse it in a field it does not show.
double Measure(double Value, double& Remembered)
{
    // A result of 0 tells the builder to stop, and the value remembered before stays. The sign is
    // kept, as the extension and the circle give it a meaning.
    const double measured = RoundCoord(5, Value);
    if (measured != 0)
        Remembered = measured;
    return measured;
}

// The points of a part cut to four decimals.
engine::Points CutPart(const engine::Feature& F, int Part)
{
    return CutPoints(F.Parts().Item(Part));
}

// P moved by Distance square to A->B, on Side.
Point Sideways(int Side, const Point& A, const Point& B, const Point& P, double Distance)
{
    Point r;
    OffsetPointSideways(Side, r.X, r.Y, A.X, A.Y, B.X, B.Y, P.X, P.Y, Distance);
    return r;
}

// The outward side of a ring for a positive distance: the opposite of its turning.
int OutwardSide(const engine::Points& Points)
{
    // A ring that turns left has its inside on the left, so outward is the right. A negative
    // distance then points inwards.
    TDinArrayOfPoints ring;
    PointsToArray(Points, ring, true, false, false);
    return OppositeSide(RingOrientation(ring, static_cast<int>(ring.size())));
}

// Node K with its neighbours N and P: the crossing of the two sides K->N and P->K shifted; a node
// on a straight run moves square to K->N.
Point ShiftedCorner(const Point& P, const Point& K, const Point& N, int Side, double Distance)
{
    // With P (0, 0), K (10, 0), N (10, 10) and a shift of 2 to the right, P->K moves down to y =
    // -2 and K->N moves out to x = 12; they cross at (12, -2), the new corner.
    const Point k1 = Sideways(Side, K, N, K, Distance);
    const Point n1 = Sideways(Side, K, N, N, Distance);
    const Point p2 = Sideways(Side, P, K, P, Distance);
    const Point k2 = Sideways(Side, P, K, K, Distance);
    Point v;
    if (LineIntersection(v.X, v.Y, k1.X, k1.Y, n1.X, n1.Y, p2.X, p2.Y, k2.X, k2.Y))
        return v;
    // Without a crossing the two shifted sides are parallel, and K's own shifted position stands
    // in for the corner.
    return k1;
}

// Part 1 of the shifted object: polyline ends square to their side, every other node at the crossing.
engine::Points ShiftFirstPart(const engine::Points& Pts, bool Region, int Side, double Distance)
{
    engine::Points result;
    const int n = Pts.Count();
    for (int i = 1; i <= n; ++i) {
        const Point k = Pts.Item(i);
        // Repeated nodes are passed over, since a side of no length has no direction to shift
        // along.
        const Point next = Pts.Item(NextDistinctPoint(i, i, Pts));
        const Point prev = Pts.Item(PrevDistinctPoint(i, i, Pts));
        // An end of an open line has one side only, so there is nothing to cross. The line (0, 0),
        // (10, 0), (10, 10) shifted by 2 to the right becomes (0, -2), (12, -2), (12, 10).
        if (!Region && i == 1)
            result.Add(Sideways(Side, k, next, k, Distance));
        else if (!Region && i == n)
            result.Add(Sideways(Side, prev, k, k, Distance));
        else
            result.Add(ShiftedCorner(prev, k, next, Side, Distance));
    }
    return result;
}

// A further part: every node at the crossing of its shifted sides; a part of one side moves square to it.
engine::Points ShiftOtherPart(const engine::Points& Pts, int Side, double Distance)
{
    engine::Points result;
    const int n = Pts.Count();
    // A single side has no neighbour to cross with; both its ends move by the same step and its
    // length stays.
    if (n <= 2) {
        const Point a = Pts.Item(1);
        const Point b = n == 2 ? Pts.Item(2) : a;
        for (int i = 1; i <= n; ++i)
            result.Add(Sideways(Side, a, b, Pts.Item(i), Distance));
        return result;
    }
    for (int i = 1; i <= n; ++i)
        result.Add(ShiftedCorner(Pts.Item(PrevDistinctPoint(i, i, Pts)), Pts.Item(i),
                                 Pts.Item(NextDistinctPoint(i, i, Pts)), Side, Distance));
    return result;
}

bool BuildExtendLine(MapWindowContext& W, bool Preview, const Point& C, engine::Feature& Out)
{
    if (!W.OperationTarget() || W.OperationTarget()->Parts().Count() < 1)
        return false;
    engine::Feature& target = *W.OperationTarget();
    const int n = target.Parts().Item(1).Count();
    if (n < 2)
        return false;
    const Point a = CutVertex(target, 1, n - 1);
    const Point b = CutVertex(target, 1, n);
    // Compared after the cut: nodes that differ only beyond the fourth decimal give no direction
    // to extend along.
    if (a == b)
        return false;
    TConstructionParams& r = ConstructionParams;
    if (r.ExtendLineMode == 0) {
        // Ahead of the last node is the left of B->D, D lying square to the right of A->B.
        Point d;
        // This measures along the segment and drops the sideways part. With A (0, 0) and B (10,
        // 0), D is (10, -10) and the line B->D is x = 10; a point at (13, 5) is 3 away from it,
        // and one at (6, 5) is 4 away with the opposite sign.
        OffsetPointSideways(tsRight, d.X, d.Y, a.X, a.Y, b.X, b.Y, b.X, b.Y, 10);
        if (Measure(SignedDistanceToLine(b.X, b.Y, d.X, d.Y, C.X, C.Y), r.ExtendLineLength) == 0)
            return false;
    }
    const double length = r.ExtendLineLength;
    if (length == 0)
        return false;
    Point e;
    OffsetPointAlong(2, e.X, e.Y, a.X, a.Y, b.X, b.Y, b.X, b.Y, length);
    engine::Map& map = W.Map();
    // The draft is only the added piece from B to the new end; the target is not touched.
    if (Preview) {
        engine::Points line;
        line.Add(b);
        line.Add(e);
        Out = map.FeatureFactory().CreateLine(line, W.DraftStyle());
        return true;
    }
    // Leaves the map in a local numeric system, so the caller has to restore it and then call
    // Update, as ExtendLineApply does.
    SetVertexRounded(target, map, 1, n, e);
    return true;
}

bool BuildParallelShift(MapWindowContext& W, bool Preview, const Point& C, engine::Feature& Out)
{
    if (!W.OperationTarget())
        return false;
    const engine::Feature& target = *W.OperationTarget();
    const bool region = IsRegion(target);
    if ((!region && target.Type() != engine::FeatureType::Polyline) || target.Parts().Count() < 1 ||
        target.Parts().Item(1).Count() < 2)
        return false;
    QList<engine::Points> parts;
    for (int p = 1; p <= target.Parts().Count(); ++p)
        parts << CutPart(target, p);

    TConstructionParams& r = ConstructionParams;
    int side = tsNone;
    if (r.ParallelShiftMode == 0) {
        // The side of the nearest node nearer to the point is the measure.
        int bestPart = 0, bestVertex = 0;
        double best = 0;
        for (int p = 0; p < parts.size(); ++p)
            for (int i = 1; i <= parts[p].Count(); ++i) {
                const Point v = parts[p].Item(i);
                const double d = PointDistance(C.X, C.Y, v.X, v.Y);
                if (bestVertex == 0 || d < best) {
                    best = d;
                    bestPart = p;
                    bestVertex = i;
                }
            }
        const engine::Points& pts = parts[bestPart];
        Point a, b;
        if (pts.Count() <= 2) {
            a = pts.Item(1);
            b = pts.Item(pts.Count());
        } else {
            const Point k = pts.Item(bestVertex);
            const Point next = pts.Item(NextDistinctPoint(bestVertex, bestVertex, pts));
            const Point prev = pts.Item(PrevDistinctPoint(bestVertex, bestVertex, pts));
            // Two sides meet at the nearest node; the one whose far end lies nearer to the point
            // is taken, and a tie goes to the side before the node.
            if (PointDistance(next.X, next.Y, C.X, C.Y) < PointDistance(prev.X, prev.Y, C.X, C.Y)) {
                a = k;
                b = next;
            } else {
                a = prev;
                b = k;
            }
        }
        // The distance is stored without a sign, as side carries the direction.
        if (Measure(std::fabs(SignedDistanceToLine(a.X, a.Y, b.X, b.Y, C.X, C.Y)), r.ParallelShiftDistance) ==
            0)
            return false;
        side = PointSideOfLine(a.X, a.Y, b.X, b.Y, C.X, C.Y);
    } else {
        // A typed distance has no mouse point to tell the side, so it comes from the turning of
        // part 1 and serves the further parts too.
        side = OutwardSide(parts[0]);
    }
    const double d = r.ParallelShiftDistance;
    if (d == 0)
        return false;

    engine::Map& map = W.Map();
    engine::Points first = ShiftFirstPart(parts[0], region, side, d);
    // The draft shows part 1 alone, as a line even for a region.
    if (Preview) {
        Out = map.FeatureFactory().CreateLine(first, W.DraftStyle());
        return true;
    }
    engine::Parts shifted;
    if (region)
        ClosePointRing(RegionCode, first);
    shifted.Add(first);
    for (int p = 1; p < parts.size(); ++p) {
        engine::Points other = ShiftOtherPart(parts[p], side, d);
        if (region)
            ClosePointRing(RegionCode, other);
        shifted.Add(other);
    }
    const engine::Style style = target.Style();
    Out = region ? map.FeatureFactory().CreateRegion(shifted, style)
                 : map.FeatureFactory().CreateLine(shifted, style);
    return true;
}

bool BuildParallelSide(MapWindowContext& W, bool Preview, const Point& C, engine::Feature& Out)
{
    if (!W.OperationTarget())
        return false;
    engine::Feature& target = *W.OperationTarget();
    TConstructionParams& r = ConstructionParams;
    const int part = r.ParallelSidePart;
    if (part < 1 || part > target.Parts().Count())
        return false;
    // Leaves out a stored closing node: a square kept as 5 points gives n = 4, so the side from
    // vertex 4 to vertex 1 has 3 and 2 as its outer neighbours.
    const int n = RingPointCount(target, part);
    const int i1 = r.ParallelSideVertex;
    const int i2 = r.ParallelSideNextVertex;
    if (i1 < 1 || i1 > n || i2 < 1 || i2 > n)
        return false;
    const Point s1 = CutVertex(target, part, i1);
    const Point s2 = CutVertex(target, part, i2);
    const Point p0 = CutVertex(target, part, RingPrevIndex1(i1, n));
    const Point p3 = CutVertex(target, part, RingNextIndex1(i2, n));

    int side = tsNone;
    if (r.ParallelSideMode == 0) {
        if (Measure(std::fabs(SignedDistanceToLine(s1.X, s1.Y, s2.X, s2.Y, C.X, C.Y)),
                    r.ParallelSideDistance) == 0)
            return false;
        side = PointSideOfLine(s1.X, s1.Y, s2.X, s2.Y, C.X, C.Y);
    } else {
        side = OutwardSide(CutPart(target, part));
    }
    const double d = r.ParallelSideDistance;
    if (d == 0)
        return false;
    // Both ends move by the same step, so the side keeps its direction and length, while p0 and p3
    // stay and the sides leading to them swing.
    const Point m1 = Sideways(side, s1, s2, s1, d);
    const Point m2 = Sideways(side, s1, s2, s2, d);

    // The area the object would have, for the message.
    engine::Map& map = W.Map();
    engine::Feature changed = target;
    // Detached, so that the trial vertices go into a copy and the target keeps its own during the
    // preview.
    changed.Detach();
    for (const auto& [index, p] : {std::pair{i1, m1}, std::pair{i2, m2}}) {
        const Point rounded(RoundCoord(-1, p.X), RoundCoord(-1, p.Y));
        changed.Parts().Item(part).Set(index, rounded);
        // Vertex 1 of a closed ring is stored again at the end; without this the trial ring would
        // still end at the old corner.
        if (index == 1 && n < changed.Parts().Item(part).Count())
            changed.Parts().Item(part).Set(n + 1, rounded);
    }
    const engine::Feature region =
        map.FeatureFactory().CreateRegion(changed.Parts().Item(part), CurrentStyle);
    const double area = FeatureArea(region, map, map.AreaUnit());
    W.SetBuildMessage(QStringLiteral("Дистанция: ") + FloatToStrGeneral(d) + QStringLiteral("\r") +
                      QStringLiteral("Новая площадь: ") + FloatToStrGeneral(area));

    if (Preview) {
        engine::Points line;
        line.Add(p0);
        line.Add(m1);
        line.Add(m2);
        line.Add(p3);
        Out = map.FeatureFactory().CreateLine(line, W.DraftStyle());
        W.SendToMain(WM_MAP_BUILD_MESSAGE, 2);
        return true;
    }
    SetVertexRounded(target, map, part, i1, m1);
    SetVertexRounded(target, map, part, i2, m2);
    return true;
}

bool BuildCircleAtNode(MapWindowContext& W, bool Preview, const Point& C, engine::Feature& Out)
{
    if (!W.OperationTarget() || !IsRegion(*W.OperationTarget()))
        return false;
    const engine::Feature& target = *W.OperationTarget();
    TConstructionParams& r = ConstructionParams;
    const int part = r.CirclePart;
    if (part < 1 || part > target.Parts().Count() || r.CircleNode < 1 ||
        r.CircleNode > target.Parts().Item(part).Count())
        return false;
    const Point centre = CutVertex(target, part, r.CircleNode);
    engine::Map& map = W.Map();
    const engine::FeatureFactory& factory = map.FeatureFactory();
    if (r.CircleMode == 0) {
        double radius = PointDistance(centre.X, centre.Y, C.X, C.Y);
        // The point on the object cuts the circle out.
        const engine::Feature at = factory.CreateSymbol(C, CurrentStyle);
        // The sign of the radius chooses the operation at the end. A point 5 away from the node
        // and inside the object gives -5, and a circle of radius 5 is erased from it; outside it
        // gives 5, and the circle is added. A typed radius follows the same rule.
        if (factory.IntersectionTest(at, target, engine::GeometryOps::TestEntirelyWithin))
            radius = -radius;
        if (Measure(radius, r.CircleRadius) == 0)
            return false;
    }
    const double radius = r.CircleRadius;
    if (radius == 0)
        return false;
    const engine::Feature circle =
        factory.CreateCircularRegion(0, centre, std::fabs(radius), std::nullopt, 0, W.DraftStyle());
    W.SetBuildMessage(QStringLiteral("Радиус: ") + FloatToStrGeneral(radius));
    if (Preview) {
        Out = circle;
        W.SendToMain(WM_MAP_BUILD_MESSAGE, 2);
        return true;
    }
    Out = radius > 0 ? factory.CombineFeatures(target, circle) : factory.EraseFeature(target, circle);
    return true;
}

} // namespace

int RingPointCount(const engine::Feature& Feature, int Part)
{
    const int n = Feature.Parts().Item(Part).Count();
    return IsPartClosed(Part, n, Feature) ? n - 1 : n;
}

engine::Point CutVertex(const engine::Feature& Feature, int Part, int Index)
{
    const Point p = Feature.Parts().Item(Part).Item(Index);
    // Cut, not rounded: 12.34567 gives 12.3456.
    return Point(TruncCoord(p.X), TruncCoord(p.Y));
}

void SetVertexRounded(engine::Feature& Feature, engine::Map& Map, int Part, int Index, const engine::Point& P)
{
    // Asked before the change: once node 1 has moved it no longer meets its closing copy, and the
    // part would look open.
    const bool closed = IsPartClosed(Part, Feature.Parts().Item(Part).Count(), Feature);
    engine::CoordSys local;
    MakeLocalCoordSys(local, P.X, P.Y);
    // Stays set after the return; the caller has to put the former system back.
    Map.SetNumericCoordSys(local);
    const Point rounded(RoundCoord(-1, P.X), RoundCoord(-1, P.Y));
    engine::Points& points = Feature.Parts().Item(Part);
    points.Set(Index, rounded);
    if (closed && Index == 1)
        points.Set(points.Count(), rounded);
}

bool BuildMouseConstruction(MapWindowContext& Window, int Tool, bool Preview, engine::Feature& Feature)
{
    // A draft follows the cursor, while the final build takes the window's last point.
    const Point c =
        Preview ? Point(Window.CursorX(), Window.CursorY()) : Point(Window.LastPointX(), Window.LastPointY());
    switch (Tool) {
    case ctExtendLine:
        return BuildExtendLine(Window, Preview, c, Feature);
    case ctParallelShift:
        return BuildParallelShift(Window, Preview, c, Feature);
    case ctParallelSide:
        return BuildParallelSide(Window, Preview, c, Feature);
    case ctCircleAtNode:
        return BuildCircleAtNode(Window, Preview, c, Feature);
    default:
        // A tool without a builder here yields nothing, and Feature stays as it was.
        return false;
    }
}
