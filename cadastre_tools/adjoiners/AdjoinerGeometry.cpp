/*
 * Computes the edges, the outline and the label places of a strip that runs beside a polyline.
 * GrowAdjoinerStrip extends the two edge lines one segment at a time, CutAdjoinerStripEnds then
 * draws in their ends, and AdjoinerStripOutline joins them into a ring. Cutting comes once, after
 * the last growth, because it moves the end points and for kind 2 adds two points to each edge.
 * The label and index functions work from the polyline or its point count and do not need the
 * edges.
 */
#include "cadastre_tools/adjoiners/AdjoinerGeometry.h"

#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "engine/Points.h"

#include <cmath>

namespace {

// P moved by Width on Side of the direction From -> To (OffsetPointSideways' codes).
TMapPoint Sideways(int Side, const TMapPoint& From, const TMapPoint& To, const TMapPoint& P, double Width)
{
    // Starts as a copy so that the other members of P, such as its name, are kept.
    TMapPoint moved = P;
    OffsetPointSideways(Side, moved.X, moved.Y, From.X, From.Y, To.X, To.Y, P.X, P.Y, Width);
    return moved;
}

TMapPoint Midpoint(const TMapPoint& A, const TMapPoint& B)
{
    TMapPoint m;
    m.X = (A.X + B.X) / 2;
    m.Y = (A.Y + B.Y) / 2;
    return m;
}

} // namespace

void GrowAdjoinerStrip(const TDinArrayOfPoints& Points, int Kind, double Width, TDinArrayOfPoints& Left,
                       TDinArrayOfPoints& Right)
{
    const int count = int(Points.size());
    if (count < 2)
        return;
    // Earlier segments are not rebuilt, so this has to be called after each added point; a skipped
    // call leaves its segment out of the edges.
    const TMapPoint& p = Points.at(count - 1);
    const TMapPoint& prev = Points.at(count - 2);
    AddOffsetSegment(count, Kind, Left, p.X, p.Y, prev.X, prev.Y, Width, Right);
}

void CutAdjoinerStripEnds(int Kind, double Width, TDinArrayOfPoints& Left, TDinArrayOfPoints& Right)
{
    // The shorter edge sets the range, so both can be indexed. Under two points the first and last
    // would be the same point, moved twice.
    const int n = int(std::min(Left.size(), Right.size()));
    if (n < 2)
        return;
    // Side 2 of the direction R[i] -> L[i] runs forward along the stretch, side 1 backward.
    auto cut = [&](TDinArrayOfPoints& Edge, int First, int Last) {
        Edge[First] = Sideways(2, Right.at(First), Left.at(First), Edge.at(First), Width);
        Edge[Last] = Sideways(1, Right.at(Last), Left.at(Last), Edge.at(Last), Width);
    };
    switch (Kind) {
    case 0:
        // For a stretch from (0,0) to (10,0) with its left edge from (0,2) to (10,2) and Width 2,
        // the edge becomes (2,2) to (8,2), while the stretch keeps its length.
        cut(Left, 0, n - 1);
        break;
    case 1:
        cut(Right, 0, n - 1);
        break;
    case 2: {
        // Both midpoints are taken before anything is inserted, since first() and last() would
        // then give the new points. Shared by both edges, they bring the strip to a point at each
        // end.
        const TMapPoint start = Midpoint(Left.first(), Right.first());
        const TMapPoint end = Midpoint(Left.last(), Right.last());
        Left.prepend(start);
        Right.prepend(start);
        Left.append(end);
        Right.append(end);
        // The former end points now sit at 1 and m - 2: with n = 2, m is 4 and they are at 1 and
        // 2.
        const int m = n + 2;
        // The left edge first, then the right one along the directions the moved left points give.
        Left[1] = Sideways(2, Right.at(1), Left.at(1), Left.at(1), Width);
        Left[m - 2] = Sideways(1, Right.at(m - 2), Left.at(m - 2), Left.at(m - 2), Width);
        Right[1] = Sideways(2, Right.at(1), Left.at(1), Right.at(1), Width);
        Right[m - 2] = Sideways(1, Right.at(m - 2), Left.at(m - 2), Right.at(m - 2), Width);
        break;
    }
    default:
        break;
    }
}

engine::Points AdjoinerStripOutline(const TDinArrayOfPoints& Left, const TDinArrayOfPoints& Right)
{
    engine::Points outline;
    // The right edge runs forward and the left one backward; taking both forward would make the
    // ring cross itself.
    for (const TMapPoint& p : Right)
        outline.AddXY(p.X, p.Y);
    for (auto it = Left.crbegin(); it != Left.crend(); ++it)
        outline.AddXY(it->X, it->Y);
    ClosePointRing(0, outline);
    return outline;
}

TMapPoint AdjoinerLetterPlace(const TDinArrayOfPoints& Points, bool Second, double Width)
{
    const int n = int(Points.size());
    TMapPoint place;
    if (n == 0)
        return place;
    const TMapPoint& end = Second ? Points.at(n - 1) : Points.at(0);
    place = end;
    // The copy carries the end point's name, which does not belong to the letter.
    place.Name.clear();
    if (n < 2)
        return place;
    const TMapPoint& inner = Second ? Points.at(n - 2) : Points.at(1);
    // The neighbouring point gives the line on which the letter is set off from the end; the
    // distance grows with the strip, so a Width of 2 gives 5.
    OffsetPointAlong(2, place.X, place.Y, inner.X, inner.Y, end.X, end.Y, end.X, end.Y, Width + 3);
    return place;
}

TMapPoint AdjoinerNamePlace(const TDinArrayOfPoints& Points, bool Leaders, int Kind, double Width,
                            int& Rotation)
{
    Rotation = 0;
    // With leaders, point 0 is the outer end of the first leader, so the first real segment runs
    // from point 1 to point 2.
    const int first = Leaders ? 1 : 0;
    if (int(Points.size()) < first + 2)
        return Points.isEmpty() ? TMapPoint() : Points.at(std::min(first, int(Points.size()) - 1));
    const TMapPoint& a = Points.at(first);
    const TMapPoint& b = Points.at(first + 1);
    // The name goes to the strip's side: code 2 for kind 1, whose strip is the right edge, and
    // code 1 for the others.
    const TMapPoint place = Sideways(Kind == 1 ? 2 : 1, a, b, a, Width);
    double alpha = DirAngle(2, a.X, a.Y, b.X, b.Y);
    // Directions above 180 are turned by half a circle so that the text is not upside down: 270 is
    // treated as 90.
    if (alpha > 180)
        alpha -= 180;
    // An angle of 90 gives 360 and so 0, 45 gives 405 and so 45, and 135 gives 315.
    const int degrees = int(std::lround(360 - (alpha - 90)));
    Rotation = ((degrees % 360) + 360) % 360;
    return place;
}

QList<int> AdjoinerNodeIndexes(int PointCount, bool Leaders)
{
    QList<int> indexes;
    // Leader ends are not nodes. Five points give 1, 2, 3 with leaders and 0 to 4 without; two
    // points with leaders give an empty list.
    const int from = Leaders ? 1 : 0;
    const int to = Leaders ? PointCount - 2 : PointCount - 1;
    for (int i = from; i <= to; ++i)
        indexes << i;
    return indexes;
}

int PlotNodePosition(const TDinArrayOfPoints& PlotNodes, const TMapPoint& P)
{
    // Coordinates are compared exactly, so P must carry the same values as the stored node, not
    // nearly the same. The position counts from 1, which leaves 0 for "not found"; of equal nodes
    // the first one wins.
    for (int i = 0; i < PlotNodes.size(); ++i)
        if (PlotNodes.at(i).X == P.X && PlotNodes.at(i).Y == P.Y)
            return i + 1;
    return 0;
}
