/*
 * Checks how features are measured, closed, oriented, given extra nodes, converted to arrays and
 * buffered. The tests build features through a map's factory, call free functions on them and
 * compare results with figures that can be worked out by hand. Several checks concern what a call
 * must leave alone: the map's units, a feature whose insertion failed, the layers of the global
 * WorkMap. Points, parts and nodes are numbered from 1 in the engine's lists, while
 * TDinArrayOfPoints starts at 0, so an index has to be read with its container in mind.
 */
#include "core/geometry/FeatureGeometry.h"
#include "common/EnginePoints.h"
#include "common/TestSupport.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/settings/MapGlobal.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using testsupport::Pts;

// Finds a unit's code through its short name in the list from BuildAreaUnits, so the test doesn't
// depend on the numbers themselves. An unknown name gives -1, which the ASSERT_GT checks stop
// before it reaches FeatureArea.
int AreaCode(const QString& ShortName)
{
    for (const mxUnitRec& u : BuildAreaUnits())
        if (u.ShortName == ShortName)
            return u.Code;
    return -1;
}

} // namespace

TEST(FeatureGeometry, SquareAreaInHectaresAndSquareMetresLeavesTheMapUnit)
{
    Map m;
    // FeatureArea gets its unit as an argument but works with the map's own setting. The 15 set
    // here must still be there after a normal return and after an exception.
    m.SetAreaUnit(15);
    const Feature square =
        m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}));
    const int ha = AreaCode(QStringLiteral("га"));
    const int sqm = AreaCode(QStringLiteral("кв.м"));
    ASSERT_GT(ha, 0);
    ASSERT_GT(sqm, 0);
    // The sides are 100 map units long, so the area is 100 * 100 = 10000 square metres, which is
    // one hectare.
    EXPECT_NEAR(FeatureArea(square, m, ha), 1.0, 1e-9);
    EXPECT_NEAR(FeatureArea(square, m, sqm), 10000.0, 1e-6);
    EXPECT_EQ(m.AreaUnit(), 15);
    // A unit of the wrong kind fails in the engine, and the unit is still put back.
    EXPECT_THROW(FeatureArea(square, m, 7), MapEngineError);
    EXPECT_EQ(m.AreaUnit(), 15);

    // Stored in a table the feature measures in the table's system.
    Layer& l = m.Layers().CreateLayer(QStringLiteral("слой"));
    const Feature stored = l.AddFeature(square);
    EXPECT_NEAR(FeatureArea(stored, m, sqm), 10000.0, 1e-6);

    // The perimeter is 4 * 100 = 400 in unit 7, the map's own unit, and 0.4 in unit 1. The 3-4-5
    // line below has length 5 in map units, which unit 6 expresses as 500.
    EXPECT_NEAR(FeatureLength(square, m, 7), 400.0, 1e-9);
    EXPECT_NEAR(FeatureLength(square, m, 1), 0.4, 1e-12);
    EXPECT_EQ(m.MapUnit(), 7);
    const Feature line = m.FeatureFactory().CreateLine(Pts({{0, 0}, {3, 4}}));
    EXPECT_NEAR(FeatureLength(line, m, 6), 500.0, 1e-9);
    EXPECT_EQ(FeatureLength(m.FeatureFactory().CreateSymbol(Point(1, 1)), m, 7), 0.0);
}

TEST(FeatureGeometry, TriangleWithoutItsClosingPointHasNoArea)
{
    Map m;
    const Feature open = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 0}}));
    const Feature closed = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 0}, {0, 0}}));
    // The result is exactly 0: an open ring is not closed on the caller's behalf. With the first
    // point repeated the same triangle gives 10 * 10 / 2 = 50, and a line through the same closed
    // points gives 0 again.
    EXPECT_EQ(FeatureArea(open, m, 21), 0.0);
    EXPECT_NEAR(FeatureArea(closed, m, 21), 50.0, 1e-9);
    EXPECT_EQ(FeatureArea(m.FeatureFactory().CreateLine(Pts({{0, 0}, {0, 10}, {10, 0}, {0, 0}})), m, 21),
              0.0);

    TDinArrayOfPoints arr(5);
    // Element 0 is a filler far from the square, because PointsArea counts its points from element
    // 1. Including it would spoil the area of 1. The four corners need no repeated first point
    // here.
    arr[0] = {99, 99, {}};
    arr[1] = {0, 0, {}};
    arr[2] = {1, 0, {}};
    arr[3] = {1, 1, {}};
    arr[4] = {0, 1, {}};
    m.SetAreaUnit(29);
    EXPECT_NEAR(PointsArea(arr, 4, m, 21), 1.0, 1e-12);
    EXPECT_EQ(m.AreaUnit(), 29);
}

TEST(FeatureGeometry, RingsClosingAndRepeatedPoints)
{
    Points p = Pts({{0, 0}, {1, 0}, {1, 1}});
    // With 1 as the first argument the list stays as it is; with 0 a copy of the first point is
    // appended.
    ClosePointRing(1, p);
    EXPECT_EQ(p.Count(), 3);
    ClosePointRing(0, p);
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p.Item(4), Point(0, 0));
    // The last point is off the first by 0.00001 and 0.00004. That counts as closed, so no fifth
    // point is added.
    Points almost = Pts({{0, 0}, {1, 0}, {1, 1}, {0.00001, 0.00004}});
    ClosePointRing(0, almost);
    EXPECT_EQ(almost.Count(), 4);

    // Equal coordinates are not enough. The first two arguments must also agree, as 4 and 3 do
    // not, and 1 with 1 fails because a single point closes nothing.
    EXPECT_FALSE(IsClosingPoint(1, 1, 0, 0, 0, 0));
    EXPECT_TRUE(IsClosingPoint(4, 4, 0.00001, 0, 0, 0));
    EXPECT_FALSE(IsClosingPoint(4, 3, 0, 0, 0, 0));

    const Points rep = Pts({{0, 0}, {5, 5}, {5.00001, 5}, {0, 0}});
    EXPECT_TRUE(IsPointRepeatedNext(rep, 2));
    EXPECT_TRUE(IsPointRepeatedNext(rep, 4)); // its cyclic successor is point 1
    EXPECT_FALSE(IsPointRepeatedNext(rep, 1));
    // Points 2 and 3 differ by 0.00001 and count as one place, so the search forward from 2 skips
    // 3 and the search back from 3 skips 2.
    EXPECT_EQ(NextDistinctPoint(2, 2, rep), 4);
    EXPECT_EQ(PrevDistinctPoint(3, 3, rep), 1);
    const Points same = Pts({{1, 1}, {1, 1}});
    // When all points coincide the search has to end without finding another one; it gives 1 here.
    EXPECT_EQ(NextDistinctPoint(1, 1, same), 1);

    Map m;
    const Feature closedRegion =
        m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_TRUE(IsPartClosed(1, 5, closedRegion));
    EXPECT_FALSE(IsPartClosed(1, 4, closedRegion));
    EXPECT_FALSE(HasDuplicateNodes(closedRegion));
    const Feature returning = m.FeatureFactory().CreateLine(Pts({{0, 0}, {0, 10}, {10, 10}, {0, 0}}));
    EXPECT_TRUE(HasDuplicateNodes(returning));
    // The ends of this line meet, yet the part is not closed: that holds for regions. For the same
    // reason the repeated end is a duplicate node in a line but not in a region.
    EXPECT_FALSE(IsPartClosed(1, 4, returning));
    const Feature doubled =
        m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {0, 10.00001}, {10, 0}, {0, 0}}));
    EXPECT_TRUE(HasDuplicateNodes(doubled));
    Parts twoParts;
    twoParts.Add(Pts({{0, 0}, {0, 10}, {10, 0}, {0, 0}}));
    twoParts.Add(Pts({{0, 0}, {0, -10}, {-10, 0}, {0, 0}}));
    EXPECT_FALSE(HasDuplicateNodes(m.FeatureFactory().CreateRegion(twoParts))); // parts are not compared
}

TEST(FeatureGeometry, OrientationOfParts)
{
    Map m;
    const Feature cw = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    const Feature ccw = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // With Y growing upwards, going up from the origin and then right is clockwise. A symbol, or a
    // part number past the last part, gives tsNone.
    EXPECT_EQ(PartOrientation(cw, 1), tsClockwiseByAngles);
    EXPECT_EQ(PartOrientation(ccw, 1), tsCounterClockwiseByAngles);
    EXPECT_EQ(PartOrientation(m.FeatureFactory().CreateSymbol(Point(0, 0)), 1), tsNone);
    EXPECT_EQ(PartOrientation(cw, 2), tsNone);
}

TEST(FeatureGeometry, InsertFeatureNodeUsesSegmentsAndLeavesFailuresAlone)
{
    Map m;
    Layer& l = m.Layers().CreateLayer(QStringLiteral("слой"));
    // (25, 1) lies on the first segment's line extended (distance 1) and 1 from the second
    // segment itself: the segment wins, the line alone would have chosen the first.
    Feature line = l.AddFeature(m.FeatureFactory().CreateLine(Pts({{0, 0}, {10, 0}, {30, 0}, {30, 50}})));
    ASSERT_TRUE(InsertFeatureNode(line, 25, 1));
    EXPECT_EQ(line.Parts().Item(1).Count(), 5);
    // The new node keeps the coordinates it was given and is not moved onto the segment, so Y
    // stays 1. It lands between (10, 0) and (30, 0).
    EXPECT_EQ(line.Parts().Item(1).Item(3), Point(25, 1));
    EXPECT_EQ(l.GetFeatureByID(line.FeatureKey()).Parts().Item(1).Item(3), Point(25, 1)); // stored

    // (50, 0.2) is 0.2 from the first segment's line but 40 from the segment; the second
    // segment is 3.8 away and receives it.
    Feature l2 = m.FeatureFactory().CreateLine(Pts({{0, 0}, {10, 0}, {60, 5}}));
    ASSERT_TRUE(InsertFeatureNode(l2, 50, 0.2));
    EXPECT_EQ(l2.Parts().Item(1).Count(), 4);
    EXPECT_EQ(l2.Parts().Item(1).Item(3), Point(50, 0.2));

    // An open polyline has no closing segment: a point near the gap between its ends goes to
    // the nearest drawn segment, never after the last point.
    Feature u = m.FeatureFactory().CreateLine(Pts({{0, 10}, {0, 0}, {10, 0}, {10, 10}}));
    // The point is 5 away from both upright segments and 9.5 from the bottom one. Either upright
    // may win, so the checks cover just the count and the unchanged last point.
    ASSERT_TRUE(InsertFeatureNode(u, 5, 9.5));
    EXPECT_EQ(u.Parts().Item(1).Count(), 5);
    EXPECT_EQ(u.Parts().Item(1).Item(5), Point(10, 10));

    // A region whose ring is open gets the closing segment.
    Feature open = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    ASSERT_TRUE(InsertFeatureNode(open, 5, -0.1));
    EXPECT_EQ(open.Parts().Item(1).Item(5), Point(5, -0.1));
    Feature closed = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    // The closing edge runs from (10, 0) to (0, 0), 0.1 from the point. In a closed ring the node
    // must go before the repeated first point, which moves from 5 to 6.
    ASSERT_TRUE(InsertFeatureNode(closed, 5, -0.1));
    EXPECT_EQ(closed.Parts().Item(1).Item(5), Point(5, -0.1));
    EXPECT_EQ(closed.Parts().Item(1).Item(6), Point(0, 0));

    // On a vertex: nothing is inserted, and the feature stays as it was.
    Feature onVertex = m.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    const Parts before = onVertex.Parts();
    EXPECT_FALSE(InsertFeatureNode(onVertex, 10, 10));
    EXPECT_EQ(onVertex.Parts(), before);
    Feature symbol = m.FeatureFactory().CreateSymbol(Point(1, 1));
    EXPECT_FALSE(InsertFeatureNode(symbol, 1, 1));
}

TEST(FeatureGeometry, ConversionsBetweenPointListsAndArrays)
{
    const Points p = Pts({{0, 0}, {1.234567, 2}, {1.234567, 2}, {3, 3}, {0, 0}});
    TDinArrayOfPoints arr;
    PointsToArray(p, arr, false, false, false);
    EXPECT_EQ(arr.size(), 5);
    EXPECT_DOUBLE_EQ(arr[1].X, 1.234567);
    // The rounded form drops the repeated neighbour and the closing point, so five points become
    // three, and 1.234567 becomes 1.2346. The array's earlier contents are replaced.
    PointsToRoundedArray(p, arr);
    ASSERT_EQ(arr.size(), 3);
    EXPECT_DOUBLE_EQ(arr[1].X, 1.2346);
    EXPECT_DOUBLE_EQ(arr[2].X, 3);

    Points back;
    ArrayToPoints(arr, back);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Item(3), Point(3, 3));

    TDinArrayOfPoints four = {{0, 0, {}}, {1, 0, {}}, {1, 1, {}}, {0, 1, {}}};
    // The first point stays in front and the rest are reversed, giving (0,0), (0,1), (1,1), (1,0).
    // The direction changes but the start does not.
    ReversePointOrder(four, 4);
    EXPECT_EQ(four[0].X, 0);
    EXPECT_EQ(four[1].X, 0);
    EXPECT_EQ(four[1].Y, 1);
    EXPECT_EQ(four[3].X, 1);
    EXPECT_EQ(four[3].Y, 0);
    // Moves the existing points up by one, so that they can be addressed from 1.
    PrependEmptyPoint(four);
    ASSERT_EQ(four.size(), 5);
    EXPECT_EQ(four[0].X, 0);
    EXPECT_EQ(four[0].Y, 0);
    EXPECT_EQ(four[1].Y, 0);

    TMapXParts parts;
    parts.AddPoint(1, 1, 2);
    parts.AddPoint(1, 3, 4);
    Points part;
    PartToPoints(parts, 1, part);
    EXPECT_EQ(part.Count(), 2);
    // Part 2 does not exist, and the two points left from the previous call must be cleared.
    PartToPoints(parts, 2, part);
    EXPECT_EQ(part.Count(), 0);

    // Edges belong to the rectangle, and no tolerance is added beyond them.
    EXPECT_TRUE(RectContainsPoint(Rectangle(0, 0, 10, 10), 10, 0));
    EXPECT_FALSE(RectContainsPoint(Rectangle(0, 0, 10, 10), 10.000001, 0));
}

TEST(FeatureGeometry, BufferLiesAroundTheObjectsAndLeavesTheWorkMap)
{
    Map m;
    Features fs;
    fs.Add(m.FeatureFactory().CreateSymbol(Point(5000, 6000)));
    // WorkMap may still be null here and exist after the call, so a missing map counts as zero
    // layers on both sides.
    const int layersBefore = WorkMap ? WorkMap->Layers().Count() : 0;
    const auto buffer = BufferFeatures(fs, 7, 32, 10.0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->FeatureType, 0);
    Points ring;
    PartToPoints(buffer->Parts, 1, ring);
    const Rectangle b = ring.Bounds();
    // A distance of 10 around (5000, 6000) reaches from 4990 to 5010 across and from 5990 to 6010
    // upwards.
    EXPECT_NEAR(b.XMin, 4990, 0.01);
    EXPECT_NEAR(b.XMax, 5010, 0.01);
    EXPECT_NEAR(b.YMin, 5990, 0.01);
    EXPECT_NEAR(b.YMax, 6010, 0.01);
    EXPECT_EQ(WorkMap ? WorkMap->Layers().Count() : 0, layersBefore);
    // An empty collection gives a null pointer, not an empty buffer, so callers have to test the
    // result.
    EXPECT_EQ(BufferFeatures(Features(), 7, 32, 10.0), nullptr);
}
