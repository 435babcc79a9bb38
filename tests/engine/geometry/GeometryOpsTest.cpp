/*
 * Checks the planar geometry operations on small shapes whose answers can be worked out by hand:
 * areas, predicates, inner points, buffers, unions, erasing, intersections and crossing points. A
 * few builders turn coordinate lists into regions, lines and symbols, which the tests pass to
 * GeometryOps. Results are often checked with GeometryOps again, PlanarArea above all, so a fault
 * in the area calculation can show up in many tests at once. The tests share no state and can run
 * in any order. The last two feed in degenerate, self-crossing and pseudo-random shapes, where a
 * refusal has to arrive as a MapEngineError.
 */
#include "engine/geometry/GeometryOps.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/Shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// Keeps the points just as listed, with no closing point added and no duplicates dropped, so that
// open and collapsed rings can be written down directly.
PointList pts(std::initializer_list<std::pair<double, double>> list)
{
    PointList out;
    for (const auto& p : list)
        out.append(Point(p.first, p.second));
    return out;
}

// Runs counter-clockwise from the lower left corner. A closed square has five points, the last
// equal to the first; with closed = false it has four, to check that a ring stored open is treated
// the same.
PointList square(double x0, double y0, double size, bool closed = true)
{
    PointList p = pts({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    if (closed)
        p.append(p.first());
    return p;
}

// No ring is marked as outer or hole. That follows from the even-odd rule: a place is inside when
// an odd number of rings surround it, whatever the order of the rings.
GeometryData region(QList<PointList> rings)
{
    return Shapes::CreateRegion(rings);
}
// Also called with an empty list to get an object of polyline type whose Parts are then replaced.
GeometryData line(PointList p)
{
    return Shapes::CreateLine(p);
}
GeometryData symbol(double x, double y)
{
    return Shapes::CreateSymbol(Point(x, y));
}

// There-and-back region along a polyline: forward, then back (zero area).
GeometryData thereAndBack(const PointList& p)
{
    PointList ring = p;
    // Starts one before the last point, so the turning point is not doubled, and ends on the first
    // point, which closes the ring: A, B, C becomes A, B, C, B, A.
    for (int i = p.size() - 2; i >= 0; --i)
        ring.append(p[i]);
    return region({ring});
}

// The smallest closed ring is a triangle with its first corner repeated, hence four points. An
// object without parts passes too, so the tests check the type or the number of parts as well.
bool ringsClosed(const GeometryData& g)
{
    for (const PointList& r : g.Parts)
        if (r.size() < 4 || !(r.first() == r.last()))
            return false;
    return true;
}

} // namespace

TEST(GeometryOpsTest, EvenOddAreaOverNestedAndOverlappingRings)
{
    // Expected areas follow the even-odd rule. The island case is 100 - 36 + 4 = 68. The
    // overlapping squares share a 1 × 2 strip that is covered twice and so drops out of both: 4 +
    // 4 - 2 × 2 = 4. The bow tie has two triangles of area 1 with opposite windings; a plain
    // signed sum would give 0 instead of 2.
    struct Case {
        const char* name;
        QList<PointList> rings;
        double area;
    } cases[] = {
        {"single square", {square(0, 0, 10)}, 100},
        {"square without closing point", {square(0, 0, 10, false)}, 100},
        {"square with hole", {square(0, 0, 10), square(2, 2, 2)}, 96},
        {"hole listed first", {square(2, 2, 2), square(0, 0, 10)}, 96},
        {"island in hole", {square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)}, 100 - 36 + 4},
        {"two disjoint squares", {square(0, 0, 1), square(5, 5, 2)}, 5},
        {"overlapping squares cancel", {square(0, 0, 2), square(1, 0, 2)}, 4},
        {"same ring twice", {square(0, 0, 3), square(0, 0, 3)}, 0},
        {"bow tie counts both lobes", {pts({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}})}, 2},
        {"P,P,P", {pts({{1, 1}, {1, 1}, {1, 1}})}, 0},
        {"P,Q,Q,P", {pts({{1, 1}, {2, 2}, {2, 2}, {1, 1}})}, 0},
        {"collinear ring", {pts({{0, 0}, {1, 0}, {2, 0}, {0, 0}})}, 0},
        {"empty part beside a square", {PointList(), square(0, 0, 2)}, 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GeometryOps::PlanarArea(region(c.rings)), c.area, 1e-9) << c.name;
    // The same closed outline stored as a polyline has no area: the object's type decides, not
    // whether its ends meet.
    EXPECT_EQ(GeometryOps::PlanarArea(line(square(0, 0, 10))), 0.0);
    EXPECT_EQ(GeometryOps::PlanarArea(symbol(1, 1)), 0.0);
}

// A region of one ring is measured without GEOS when the ring is simple: the area must be GEOS's
// to the last bit (an empty part beside the ring sends it through GEOS).
TEST(GeometryOpsTest, OneRingAreaIsGeosAreaToTheLastBit)
{
    // Both windings are listed because a signed sum changes sign with the direction while the area
    // must not. The last ring has coordinates in the millions: their products are near 4e13, where
    // neighbouring doubles are about 0.008 apart, so a different order of summing can change the
    // last bits.
    const QList<PointList> rings = {
        square(0, 0, 10),
        square(0, 0, 10, false),
        pts({{0, 0}, {0, 3}, {0, 3}, {4, 3}, {4, 0}, {0, 0}}), // a repeated corner
        pts({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}, {0, 0}}), // concave, counter-clockwise
        pts({{0, 0}, {0, 6}, {2, 6}, {2, 2}, {6, 2}, {6, 0}, {0, 0}}), // the same, clockwise
        pts({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}), // a corner on a straight side
        pts({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}),         // bow tie
        pts({{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}, {0, 0}}), // touches itself
        pts({{5431234.567, 7351234.891}, {5431298.123, 7351240.456}, {5431301.789, 7351311.012},
             {5431255.345, 7351330.678}, {5431228.901, 7351290.234}, {5431234.567, 7351234.891}}),
    };
    for (const PointList& ring : rings) {
        const double alone = GeometryOps::PlanarArea(region({ring}));
        // Two zeros would also be equal, so the area has to be positive before the exact
        // comparison below proves anything.
        EXPECT_GT(alone, 0);
        EXPECT_EQ(alone, GeometryOps::PlanarArea(region({PointList(), ring})))
            << ring.size() << " corners from (" << ring[0].X << ", " << ring[0].Y << ")";
    }
}

TEST(GeometryOpsTest, IntersectionTestFlags)
{
    const GeometryData big = region({square(0, 0, 10)});
    const GeometryData inner = region({square(2, 2, 2)});
    const GeometryData touching = region({square(10, 0, 5)}); // shares the side x = 10
    const GeometryData apart = region({square(20, 20, 1)});
    const GeometryData straddling = region({square(8, 8, 6)});
    const GeometryData onBorder = symbol(10, 5);
    // Three equal points collapse to the point (3, 3). The ring on the next line collapses to a
    // segment from (-1, 5) to (5, 5), which crosses the side x = 0: it meets the big square but is
    // not within it.
    const GeometryData degenerateP = region({pts({{3, 3}, {3, 3}, {3, 3}})});
    const GeometryData degeneratePQ = region({pts({{-1, 5}, {5, 5}, {5, 5}, {-1, 5}})});
    // The flag chooses what is asked about a in relation to b: 0 whether the centre of a is in b,
    // 1 whether they share any point, 2 whether a lies entirely within b. Another value, such as
    // 7, is answered as 1.
    struct Case {
        const char* name;
        // The operands are references, so the objects above must outlive the table. The
        // GeometryData() in the last row is a temporary that lives as long as the table only
        // because Case is an aggregate initialised with braces; giving Case a constructor would
        // leave that reference dangling.
        const GeometryData& a;
        const GeometryData& b;
        int flag;
        bool expected;
    } cases[] = {
        {"inner intersects", inner, big, 1, true},
        {"touching counts", touching, big, 1, true},
        {"default flag is intersects", touching, big, 7, true},
        {"apart", apart, big, 1, false},
        {"point on border intersects", onBorder, big, 1, true},
        {"centre of inner in big", inner, big, 0, true},
        {"centre of touching not in big", touching, big, 0, false},
        {"centre of straddling not in big", straddling, big, 0, false},
        {"inner entirely within", inner, big, 2, true},
        {"big not within inner", big, inner, 2, false},
        {"straddling not entirely within", straddling, big, 2, false},
        {"equal entirely within", big, big, 2, true},
        {"degenerate P,P,P inside", degenerateP, big, 1, true},
        {"degenerate P,P,P within", degenerateP, big, 2, true},
        {"degenerate P,Q,Q,P crosses", degeneratePQ, big, 1, true},
        {"degenerate P,Q,Q,P not entirely within", degeneratePQ, big, 2, false},
        {"region vs degenerate point", big, degenerateP, 1, true},
        {"empty operand", GeometryData(), big, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometryOps::IntersectionTest(c.a, c.b, c.flag), c.expected) << c.name;

    // The container comes first here, the reverse of IntersectionTest, where the object asked
    // about is the first argument.
    EXPECT_TRUE(GeometryOps::Contains(big, inner));
    EXPECT_FALSE(GeometryOps::Contains(inner, big));
    EXPECT_TRUE(GeometryOps::ContainsEntire(big, inner));
    // The straddling square runs from 8 to 14, so part of it is in the big one although its centre
    // (11, 11) is not.
    EXPECT_TRUE(GeometryOps::ContainsPart(big, straddling));
    EXPECT_FALSE(GeometryOps::ContainsEntire(big, straddling));
}

TEST(GeometryOpsTest, HoleIsOutsideForPredicates)
{
    const GeometryData donut = region({square(0, 0, 10), square(3, 3, 4)});
    // Two rings surround (5, 5), an even number, so it is outside; only one surrounds (1, 1).
    EXPECT_FALSE(GeometryOps::IntersectionTest(symbol(5, 5), donut, 1));
    EXPECT_TRUE(GeometryOps::IntersectionTest(symbol(1, 1), donut, 1));
    // Its inner point is in the ring, not in the hole where the centroid falls.
    const Point c = GeometryOps::InteriorPoint(donut);
    EXPECT_TRUE(GeometryOps::IntersectionTest(symbol(c.X, c.Y), donut, 1));
    EXPECT_FALSE(c.X > 3 && c.X < 7 && c.Y > 3 && c.Y < 7);
}

TEST(GeometryOpsTest, PreparedPointTestAnswersAsTheSymbolTest)
{
    // A donut, its hole's edge, the outer edge, a corner, the hole, outside, and an empty object.
    const GeometryData donut = region({square(0, 0, 10), square(3, 3, 4)});
    // The point query must give the same answer as the prepared test on a symbol and as the test
    // without preparation. Points on an edge matter most, since merely counting ray crossings can
    // treat opposite edges differently.
    const PreparedObject prepared(donut);
    // The braces are needed: with round brackets this line would declare a function instead of an
    // object.
    const PreparedObject empty{GeometryData()};
    // The last point is a millionth outside the side x = 0, so a tolerance used in one of the
    // paths but not in the others would show.
    for (const Point& p : {Point(1, 1), Point(5, 5), Point(3, 5), Point(0, 5), Point(10, 10), Point(11, 5),
                           Point(-0.000001, 5)}) {
        SCOPED_TRACE(testing::Message() << p.X << ";" << p.Y);
        EXPECT_EQ(prepared.IntersectsPoint(p), prepared.Intersects(symbol(p.X, p.Y)));
        EXPECT_EQ(prepared.IntersectsPoint(p), GeometryOps::Intersects(symbol(p.X, p.Y), donut));
        EXPECT_FALSE(empty.IntersectsPoint(p));
    }
    // The loop only proves that the answers agree, and they could agree on a wrong one, so two of
    // them are fixed here.
    EXPECT_TRUE(prepared.IntersectsPoint(Point(3, 5))) << "the hole's edge belongs to the region";
    EXPECT_FALSE(prepared.IntersectsPoint(Point(5, 5))) << "the hole does not";
}

TEST(GeometryOpsTest, InteriorPointIsCentroidWhenInside)
{
    const Point c = GeometryOps::InteriorPoint(region({square(0, 0, 10)}));
    EXPECT_DOUBLE_EQ(c.X, 5);
    EXPECT_DOUBLE_EQ(c.Y, 5);
    // A U shape whose centroid lies outside it.
    const GeometryData u =
        region({pts({{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {2, 2}, {2, 10}, {0, 10}, {0, 0}})});
    // The U is a 10 × 10 square less a 6 × 8 notch, so its centroid is at x = 5, y = (100 × 5 - 48
    // × 6) / 52, about 4.08. That is in the notch, and a different point has to be returned.
    const Point p = GeometryOps::InteriorPoint(u);
    EXPECT_TRUE(GeometryOps::IntersectionTest(symbol(p.X, p.Y), u, 2));
    const Point s = GeometryOps::InteriorPoint(symbol(3, 4));
    EXPECT_EQ(s, Point(3, 4));
    // An empty object has no point to give, and the call throws rather than return a made-up
    // position.
    EXPECT_THROW(GeometryOps::InteriorPoint(GeometryData()), MapEngineError);
}

TEST(GeometryOpsTest, BufferIsOneRegionOfUnitedBuffers)
{
    const QList<GeometryData> points{symbol(0, 0), symbol(1, 0)};
    const GeometryData b = GeometryOps::BufferFeatures(points, 1.0, 32);
    EXPECT_EQ(b.Type, FeatureType::Region);
    EXPECT_EQ(b.Parts.size(), 1); // the two circles overlap: one ring
    EXPECT_TRUE(ringsClosed(b));
    // Two unit circles at distance 1: union area = 2*pi - lens area.
    const double lens = 2 * std::acos(0.5) - 0.5 * std::sqrt(3.0);
    // The lens is about 1.228, so the union is about 5.055. The tolerance covers the polygons that
    // stand in for circles: 32 segments enclose about 3.121 instead of 3.142, some 0.02 less for
    // each circle.
    EXPECT_NEAR(GeometryOps::PlanarArea(b), 2 * M_PI - lens, 0.05);
    // Resolution 4 gives one segment per quadrant: a square diamond.
    const GeometryData d = GeometryOps::BufferFeatures({symbol(0, 0)}, 1.0, 4);
    // The corners lie at distance 1 from the centre, so both diagonals are 2 and the area is 2 × 2
    // / 2 = 2, well short of the circle's 3.14.
    EXPECT_NEAR(GeometryOps::PlanarArea(d), 2.0, 1e-9);
    // Resolution below 4 still works (one segment per quadrant).
    EXPECT_NEAR(GeometryOps::PlanarArea(GeometryOps::BufferFeatures({symbol(0, 0)}, 1.0, 3)), 2.0, 1e-9);
    // Having nothing to buffer is an error and not an empty region, both for an empty list and for
    // a list that holds just an empty object.
    EXPECT_THROW(GeometryOps::BufferFeatures({}, 1.0, 32), MapEngineError);
    EXPECT_THROW(GeometryOps::BufferFeatures({GeometryData()}, 1.0, 32), MapEngineError);
}

TEST(GeometryOpsTest, CombineRegionsDissolves)
{
    const GeometryData a = region({square(0, 0, 2)});
    const GeometryData b = region({square(2, 0, 2)});
    const GeometryData c = GeometryOps::CombineFeatures(a, b);
    ASSERT_EQ(c.Type, FeatureType::Region);
    // The area would be 8 even if the squares stayed separate rings. The single part is what shows
    // that the shared side x = 2 has been dissolved.
    EXPECT_EQ(c.Parts.size(), 1);
    EXPECT_NEAR(GeometryOps::PlanarArea(c), 8, 1e-9);
    EXPECT_TRUE(ringsClosed(c));
    // Region with a circle (resolution 32) overlapping it.
    const GeometryData circle = Shapes::CreateCircularRegion(Point(2, 1), 1, 32);
    const GeometryData rc = GeometryOps::CombineFeatures(a, circle);
    EXPECT_EQ(rc.Type, FeatureType::Region);
    // The circle is centred on the middle of the square's right side, so about half of it lies
    // outside and adds some 1.56 to the square's 4. The bounds are loose on purpose and do not
    // depend on where the polygon's vertices fall.
    EXPECT_GT(GeometryOps::PlanarArea(rc), 4);
    EXPECT_LT(GeometryOps::PlanarArea(rc), 4 + M_PI);
}

TEST(GeometryOpsTest, CombinePolylinesKeepsVerticesAndJoinsTouchingEnds)
{
    // Lines are joined where their ends coincide, and the expected lists fix order and direction
    // too. In "end to end" the second line is turned round; in "start to end" it goes in front. In
    // "chain of three" the single line of b links the two parts of a into one.
    struct Case {
        const char* name;
        QList<PointList> a, b, expected;
    } cases[] = {
        {"end to start", {pts({{0, 0}, {1, 0}})}, {pts({{1, 0}, {2, 1}})}, {pts({{0, 0}, {1, 0}, {2, 1}})}},
        {"end to end", {pts({{0, 0}, {1, 0}})}, {pts({{2, 1}, {1, 0}})}, {pts({{0, 0}, {1, 0}, {2, 1}})}},
        {"start to end", {pts({{1, 0}, {2, 1}})}, {pts({{0, 0}, {1, 0}})}, {pts({{0, 0}, {1, 0}, {2, 1}})}},
        {"apart stay two parts",
         {pts({{0, 0}, {1, 0}})},
         {pts({{5, 5}, {6, 6}})},
         {pts({{0, 0}, {1, 0}}), pts({{5, 5}, {6, 6}})}},
        // Crossing lines are not noded at the crossing.
        {"crossing not noded",
         {pts({{0, 0}, {2, 2}})},
         {pts({{0, 2}, {2, 0}})},
         {pts({{0, 0}, {2, 2}}), pts({{0, 2}, {2, 0}})}},
        {"chain of three",
         {pts({{0, 0}, {1, 0}}), pts({{2, 0}, {3, 0}})},
         {pts({{1, 0}, {2, 0}})},
         {pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}})}},
    };
    for (const Case& c : cases) {
        // The empty line supplies only the polyline type. Its Parts are replaced as a whole, so no
        // empty part is left to take part in the join.
        GeometryData a = line(PointList());
        a.Parts = c.a;
        GeometryData b = line(PointList());
        b.Parts = c.b;
        const GeometryData r = GeometryOps::CombineFeatures(a, b);
        EXPECT_EQ(r.Type, FeatureType::Polyline) << c.name;
        EXPECT_EQ(r.Parts, c.expected) << c.name;
    }
}

TEST(GeometryOpsTest, OrdinaryEraseIsDifferenceWithHolesAsParts)
{
    const GeometryData plot = region({square(0, 0, 10)});
    const GeometryData use = region({square(2, 2, 2)});
    const GeometryData r = GeometryOps::EraseFeature(plot, use);
    ASSERT_EQ(r.Type, FeatureType::Region);
    // This has to stop the test on failure, because Parts[1] is read below.
    ASSERT_EQ(r.Parts.size(), 2); // outer ring then its hole
    EXPECT_TRUE(ringsClosed(r));
    EXPECT_NEAR(GeometryOps::PlanarArea(r), 96, 1e-9);
    // The hole is the second part and lies within the first.
    EXPECT_TRUE(GeometryOps::IntersectionTest(region({r.Parts[1]}), region({r.Parts[0]}), 2));

    // Object minus a circle that covers part of it.
    const GeometryData cut =
        GeometryOps::EraseFeature(plot, Shapes::CreateCircularRegion(Point(10, 10), 3, 32));
    // Only a quarter of the circle lies over the plot, so about 9π / 4 = 7.07 is removed and some
    // 93 remains.
    EXPECT_LT(GeometryOps::PlanarArea(cut), 100);
    EXPECT_GT(GeometryOps::PlanarArea(cut), 100 - 9 * M_PI / 4 - 0.1);

    // Erasing everything leaves nothing.
    EXPECT_EQ(GeometryOps::EraseFeature(use, plot).Type, FeatureType::Null);
}

// An eraser without area has nothing to subtract, so it acts as a knife: the target is cut along
// it and keeps its whole area. A line and a region that runs there and back along the same points
// must give the same pieces.
TEST(GeometryOpsTest, EraseByThereAndBackLineSplitsRegionIntoPieces)
{
    const GeometryData plot = region({square(0, 0, 10)});
    // The path with two cuts goes up x = 5, round the outside through (11, 11) and back along y =
    // 5, which leaves four quarters. The last path stops at (5, 5) inside the plot; it separates
    // nothing, so the plot stays one piece.
    struct Case {
        const char* name;
        PointList cut;
        int pieces;
    } cases[] = {
        {"straight across", pts({{5, -1}, {5, 11}}), 2},
        {"bent across", pts({{-1, 3}, {4, 3}, {4, 11}}), 2},
        {"two cuts crossing", pts({{5, -1}, {5, 11}, {11, 11}, {11, 5}, {-1, 5}}), 4},
        {"line only entering", pts({{5, -1}, {5, 5}}), 1},
    };
    for (const Case& c : cases) {
        for (bool asRegion : {true, false}) {
            const GeometryData eraser = asRegion ? thereAndBack(c.cut) : line(c.cut);
            const GeometryData r = GeometryOps::EraseFeature(plot, eraser);
            ASSERT_EQ(r.Type, FeatureType::Region) << c.name;
            EXPECT_EQ(r.Parts.size(), c.pieces) << c.name << (asRegion ? " region" : " line");
            EXPECT_TRUE(ringsClosed(r)) << c.name;
            // Nothing is lost: the pieces fill the plot.
            double sum = 0;
            // The parts are measured one at a time, because in a single even-odd measurement
            // overlapping pieces would cancel each other.
            for (const PointList& part : r.Parts)
                sum += GeometryOps::PlanarArea(region({part}));
            EXPECT_NEAR(sum, 100, 1e-9) << c.name;
        }
    }
    // A region with a hole split across the hole: two pieces, each a single ring.
    const GeometryData donut = region({square(0, 0, 10), square(4, 4, 2)});
    const GeometryData r = GeometryOps::EraseFeature(donut, thereAndBack(pts({{5, -1}, {5, 11}})));
    // The cut at x = 5 goes through the hole, which spans 4 to 6, so the hole's edge becomes part
    // of the outline of both halves. A hole kept as a ring of its own would show up as a third
    // part.
    EXPECT_EQ(r.Parts.size(), 2);
    EXPECT_NEAR(GeometryOps::PlanarArea(r), 96, 1e-9);
}

TEST(GeometryOpsTest, RegionSplitVerticesAreTheIntersectionPoints)
{
    const GeometryData plot = region({pts({{0.1, 0.3}, {10.7, 0.9}, {9.3, 8.7}, {0.7, 9.1}, {0.1, 0.3}})});
    const PointList cut = pts({{3.3, -2.1}, {4.9, 12.7}, {8.1, -1.3}});
    const PointList crossings = GeometryOps::IntersectionPoints(plot, line(cut));
    // The cut is a V turned upside down with its tip above the plot. Both legs cross the bottom
    // and the top side, which makes four crossings and three pieces.
    ASSERT_EQ(crossings.size(), 4);
    for (bool asRegion : {true, false}) {
        const GeometryData r = GeometryOps::EraseFeature(plot, asRegion ? thereAndBack(cut) : line(cut));
        ASSERT_EQ(r.Parts.size(), 3);
        for (const Point& c : crossings) {
            // Code that asks for the crossings separately must be able to find those same points
            // among the vertices of the pieces, so the split and IntersectionPoints have to agree
            // on the coordinates.
            const bool found = std::any_of(r.Parts.begin(), r.Parts.end(),
                                           [&](const PointList& p) { return p.contains(c); });
            EXPECT_TRUE(found) << c.X << " " << c.Y;
        }
        EXPECT_NEAR(GeometryOps::PlanarArea(r), GeometryOps::PlanarArea(plot), 1e-9);
    }
}

TEST(GeometryOpsTest, EraseByLineBreaksPolylineAtIntersectionPointsBitIdentical)
{
    // Irrational-looking coordinates so that the crossings are not exact decimals.
    const GeometryData target = line(pts({{0.1, 0.3}, {10.7, 3.9}, {0.3, 7.7}}));
    const PointList cutLine = pts({{3.3, -2.1}, {4.9, 12.7}, {8.1, -1.3}});
    for (bool asRegion : {true, false}) {
        const GeometryData eraser = asRegion ? thereAndBack(cutLine) : line(cutLine);
        const PointList crossings = GeometryOps::IntersectionPoints(target, eraser);
        // Both legs of the cut cross both segments of the target, giving four crossings and so
        // five pieces. The region form runs over the same path twice, yet a crossing is still
        // given once.
        ASSERT_EQ(crossings.size(), 4);
        const GeometryData r = GeometryOps::EraseFeature(target, eraser);
        ASSERT_EQ(r.Type, FeatureType::Polyline);
        ASSERT_EQ(r.Parts.size(), 5);
        // Each break vertex is bit-identical to the crossing point, in order.
        for (int i = 0; i < 4; ++i) {
            // Crossings are ordered along the target, so crossing i ends piece i and starts piece
            // i + 1. This pairing works only while IntersectionPoints and EraseFeature follow the
            // same order.
            EXPECT_EQ(r.Parts[i].last(), crossings[i]);
            EXPECT_EQ(r.Parts[i + 1].first(), crossings[i]);
        }
        // Original vertices are kept.
        EXPECT_EQ(r.Parts.first().first(), Point(0.1, 0.3));
        EXPECT_EQ(r.Parts.last().last(), Point(0.3, 7.7));
        EXPECT_TRUE(std::any_of(r.Parts.begin(), r.Parts.end(),
                                [](const PointList& p) { return p.contains(Point(10.7, 3.9)); }));
    }
}

TEST(GeometryOpsTest, IntersectionPointsOrderAndCommonPoints)
{
    // a runs along x; b crosses it four times; order follows a, not b.
    const GeometryData a = line(pts({{0, 0}, {10, 0}}));
    const GeometryData b = line(pts({{7, -1}, {7, 1}, {2, -1}, {2, 1}, {5, 1}, {5, -1}}));
    // The slanting segment from (7, 1) to (2, -1) meets y = 0 halfway, at x = 4.5. Along b the
    // crossings come as 7, 4.5, 2, 5; along a they are sorted by x.
    EXPECT_EQ(GeometryOps::IntersectionPoints(a, b), pts({{2, 0}, {4.5, 0}, {5, 0}, {7, 0}}));
    // Reverse roles: order along b's segments.
    const PointList ba = GeometryOps::IntersectionPoints(b, a);
    EXPECT_EQ(ba, pts({{7, 0}, {4.5, 0}, {2, 0}, {5, 0}}));

    // Touching at a vertex and at an end counts; the shared point is given once.
    const GeometryData v = line(pts({{0, 5}, {3, 0}, {6, 5}}));
    EXPECT_EQ(GeometryOps::IntersectionPoints(a, v), pts({{3, 0}}));

    // Collinear overlap: the ends of the shared stretch.
    const GeometryData overlap = line(pts({{4, 0}, {12, 0}}));
    EXPECT_EQ(GeometryOps::IntersectionPoints(a, overlap), pts({{4, 0}, {10, 0}}));

    // Region ring against a line, ring closed implicitly when stored open.
    const GeometryData sq = region({square(0, 0, 4, false)});
    const GeometryData across = line(pts({{-1, 1}, {5, 1}}));
    // The ring starts at (0, 0) and goes right, so it meets the line first on the side x = 4. The
    // point (0, 1) lies on the side from (0, 4) back to (0, 0), which exists only if the open ring
    // is closed.
    EXPECT_EQ(GeometryOps::IntersectionPoints(sq, across), pts({{4, 1}, {0, 1}}));

    // A symbol on a line.
    EXPECT_EQ(GeometryOps::IntersectionPoints(a, symbol(3, 0)), pts({{3, 0}}));
    EXPECT_TRUE(GeometryOps::IntersectionPoints(a, symbol(3, 1)).isEmpty());

    // Deterministic: the same call gives the same bits.
    const GeometryData c1 = Shapes::CreateCircularRegion(Point(0.37, 0.11), 3.3, 999);
    const GeometryData l1 = line(pts({{-5.1, -4.3}, {5.7, 4.9}}));
    const PointList first = GeometryOps::IntersectionPoints(c1, l1);
    EXPECT_EQ(first.size(), 2);
    EXPECT_EQ(GeometryOps::IntersectionPoints(c1, l1), first);
}

TEST(GeometryOpsTest, FrameMinusSelfTouchingRegionGivesOneRingPerLoop)
{
    const GeometryData frame = region({square(-10, -10, 40)});
    // One ring drawing two squares that touch at the corner (5,5): a figure eight.
    const GeometryData eight =
        region({pts({{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}, {0, 0}})});
    const GeometryData r = GeometryOps::EraseFeature(frame, eight);
    ASSERT_EQ(r.Type, FeatureType::Region);
    // One ring passes through (5, 5) twice without crossing itself. That is accepted as an eraser,
    // unlike a bow tie, and comes back as two separate holes of 25 each.
    EXPECT_EQ(r.Parts.size(), 3); // frame, then one hole per loop
    EXPECT_TRUE(ringsClosed(r));
    EXPECT_NEAR(GeometryOps::PlanarArea(r), 1600 - 50, 1e-9);

    // A self-touching ring that encloses a hole (the ring touches itself from inside):
    // the hole comes back as an island of the frame.
    const GeometryData withHole = region(
        {pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}, {0, 0}})});
    // The stretch between (0, 0) and (3, 3) is drawn there and back and adds no area. What remains
    // is the 10 × 10 square less the 3 × 3 one: 100 - 9 = 91.
    EXPECT_NEAR(GeometryOps::PlanarArea(withHole), 91, 1e-9);
    const GeometryData r2 = GeometryOps::EraseFeature(frame, withHole);
    EXPECT_NEAR(GeometryOps::PlanarArea(r2), 1600 - 91, 1e-9);
    EXPECT_EQ(r2.Parts.size(), 3); // frame, its hole, the island
    EXPECT_TRUE(ringsClosed(r2));
}

// The type of the result follows what the operands share: a region for a common area, a polyline
// for a common side, a symbol for a common corner and Null for nothing. Callers must look at Type
// before they read Parts or Anchor.
TEST(GeometryOpsTest, IntersectKeepsOneObjectAndZeroAreaForSharedBorder)
{
    const GeometryData a = region({square(0, 0, 10)});
    const GeometryData b = region({square(5, 5, 10)});
    const GeometryData i = GeometryOps::IntersectFeatures(a, b);
    ASSERT_EQ(i.Type, FeatureType::Region);
    EXPECT_NEAR(GeometryOps::PlanarArea(i), 25, 1e-9);

    const GeometryData neighbour = region({square(10, 0, 10)});
    const GeometryData border = GeometryOps::IntersectFeatures(a, neighbour);
    EXPECT_EQ(border.Type, FeatureType::Polyline);
    EXPECT_EQ(GeometryOps::PlanarArea(border), 0.0);
    EXPECT_FALSE(border.IsEmpty());

    const GeometryData corner = region({square(10, 10, 5)});
    const GeometryData pt = GeometryOps::IntersectFeatures(a, corner);
    EXPECT_EQ(pt.Type, FeatureType::Symbol);
    EXPECT_EQ(pt.Anchor, Point(10, 10));

    EXPECT_EQ(GeometryOps::IntersectFeatures(a, region({square(50, 50, 1)})).Type, FeatureType::Null);

    // Two separate overlaps stay one multi-part region.
    const GeometryData two = region({square(-1, 1, 2), square(9, 1, 2)});
    const GeometryData i2 = GeometryOps::IntersectFeatures(a, two);
    EXPECT_EQ(i2.Type, FeatureType::Region);
    EXPECT_EQ(i2.Parts.size(), 2);
    // Both small squares reach one unit into the big one over a height of 2, so the overlaps are 2
    // × 1 each.
    EXPECT_NEAR(GeometryOps::PlanarArea(i2), 4, 1e-9);

    // Overlapping in one place and touching along a side in another: still one region.
    const GeometryData mixed = region({square(8, 8, 4), square(10, 0, 2)});
    const GeometryData i3 = GeometryOps::IntersectFeatures(a, mixed);
    EXPECT_EQ(i3.Type, FeatureType::Region);
    // The first square overlaps in a 2 × 2 corner, the second only touches the side x = 10. Once
    // there is a common area the touching side is dropped, so no line is mixed into the region.
    EXPECT_EQ(i3.Parts.size(), 1);
    EXPECT_NEAR(GeometryOps::PlanarArea(i3), 4, 1e-9);
    // A line through a region: the piece inside.
    const GeometryData through = GeometryOps::IntersectFeatures(line(pts({{-5, 5}, {15, 5}})), a);
    EXPECT_EQ(through.Type, FeatureType::Polyline);
    ASSERT_EQ(through.Parts.size(), 1);
    EXPECT_EQ(through.Parts[0].size(), 2);
}

TEST(GeometryOpsTest, BadInputGivesClearErrorsNeverCrash)
{
    const GeometryData ok = region({square(0, 0, 10)});
    // The two diagonals cross at (1, 1), the point the message must name. PlanarArea measures such
    // a ring, but the operations that build new shapes refuse it, whether it is the first operand
    // or the second.
    const GeometryData bowTie = region({pts({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}})});
    try {
        GeometryOps::IntersectFeatures(bowTie, ok);
        FAIL() << "no error for a self-intersecting region";
    } catch (const MapEngineError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Объект самопересекается в точке (1.0000; 1.0000)")))
            << e.what();
    }
    EXPECT_THROW(GeometryOps::CombineFeatures(ok, bowTie), MapEngineError);
    EXPECT_THROW(GeometryOps::EraseFeature(bowTie, ok), MapEngineError);
    EXPECT_THROW(GeometryOps::CheckSimple(bowTie), MapEngineError);
    EXPECT_NO_THROW(GeometryOps::CheckSimple(ok));

    const GeometryData empty;
    // This object has the region type and one part without points. It must be treated like the
    // default object, so emptiness cannot be judged by the type or the number of parts.
    const GeometryData emptyRegion = region({PointList()});
    for (const GeometryData* e : {&empty, &emptyRegion}) {
        EXPECT_THROW(GeometryOps::IntersectFeatures(*e, ok), MapEngineError);
        EXPECT_THROW(GeometryOps::EraseFeature(ok, *e), MapEngineError);
        EXPECT_THROW(GeometryOps::CombineFeatures(*e, ok), MapEngineError);
        // Questions about an empty object have an answer, false or no points, while the operations
        // above that build a shape from it throw.
        EXPECT_FALSE(GeometryOps::IntersectionTest(*e, ok, 1));
        EXPECT_TRUE(GeometryOps::IntersectionPoints(*e, ok).isEmpty());
    }
    // Comparisons with NaN are false, so without a check the test could return a plausible answer.
    // Unlike an empty object, a NaN coordinate is therefore an error even for a yes-or-no
    // question.
    const GeometryData nan = region({pts({{0, 0}, {NAN, 1}, {1, 1}, {0, 0}})});
    EXPECT_THROW(GeometryOps::IntersectionTest(nan, ok, 1), MapEngineError);

    // Degenerate regions go through every operation without crashing.
    const GeometryData ppp = region({pts({{1, 1}, {1, 1}, {1, 1}})});
    const GeometryData pqqp = region({pts({{1, 1}, {2, 2}, {2, 2}, {1, 1}})});
    for (const GeometryData* d : {&ppp, &pqqp}) {
        // Only completion is checked in these calls, as the results differ in type; the area,
        // however, must be exactly 0.
        EXPECT_NO_THROW(GeometryOps::IntersectFeatures(*d, ok));
        EXPECT_NO_THROW(GeometryOps::EraseFeature(ok, *d));
        EXPECT_NO_THROW(GeometryOps::EraseFeature(*d, ok));
        EXPECT_NO_THROW(GeometryOps::CombineFeatures(ok, *d));
        EXPECT_NO_THROW(GeometryOps::BufferFeatures({*d}, 1, 32));
        EXPECT_NO_THROW(GeometryOps::InteriorPoint(*d));
        EXPECT_EQ(GeometryOps::PlanarArea(*d), 0.0);
    }
    // Erasing by a degenerate region changes nothing.
    EXPECT_NEAR(GeometryOps::PlanarArea(GeometryOps::EraseFeature(ok, pqqp)), 100, 1e-9);
}

TEST(GeometryOpsTest, RandomRingsNeverCrash)
{
    // Small integer grids make coincident vertices, doubled-back sides and crossings common.
    unsigned state = 12345;
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        // The upper bits are taken because the low bits of such a generator repeat after a short
        // period.
        return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
    };
    auto randomRing = [&]() {
        PointList p;
        // A ring has one to seven points with coordinates from 0 to 4, and about half of them are
        // closed. Single points and pairs are therefore among the input.
        const int n = 1 + next(7);
        for (int i = 0; i < n; ++i)
            p.append(Point(next(5), next(5)));
        if (next(2))
            p.append(p.first());
        return p;
    };
    int errors = 0;
    for (int round = 0; round < 300; ++round) {
        QList<PointList> ra{randomRing()}, rb{randomRing()};
        if (next(3) == 0)
            ra.append(randomRing());
        const GeometryData a = next(4) == 0 ? line(ra.first()) : region(ra);
        const GeometryData b = next(4) == 0 ? line(rb.first()) : region(rb);
        try {
            GeometryOps::IntersectionTest(a, b, next(3));
            GeometryOps::IntersectionPoints(a, b);
            const double area = GeometryOps::PlanarArea(a);
            EXPECT_GE(area, 0.0);
            // The grid is 4 units wide and high, so a single ring can cover 16 at most.
            EXPECT_LE(area, 16.0 * ra.size());
            GeometryOps::InteriorPoint(a);
            GeometryOps::BufferFeatures({a, b}, 0.5, 8);
            const GeometryData e = GeometryOps::EraseFeature(a, b);
            const GeometryData i = GeometryOps::IntersectFeatures(a, b);
            const GeometryData c = GeometryOps::CombineFeatures(a, b);
            // Erase and intersect of regions split a's area between them.
            if (a.Type == FeatureType::Region && b.Type == FeatureType::Region &&
                GeometryOps::PlanarArea(b) > 0) {
                // What is erased and what is shared must add up to the whole: a square of 100 with
                // an overlap of 25 leaves 75 after erasing.
                EXPECT_NEAR(GeometryOps::PlanarArea(e) + GeometryOps::PlanarArea(i), area, 1e-9) << round;
            }
            // Results are rebuilt with closed rings (a target without area stays as it is).
            for (const GeometryData* r : {&e, &c})
                if (r->Type == FeatureType::Region && area > 0) {
                    for (const PointList& ring : r->Parts)
                        EXPECT_TRUE(ring.size() >= 4 && ring.first() == ring.last()) << round;
                }
        } catch (const MapEngineError& ex) {
            // The only refusal for such input: a ring crossing itself.
            ++errors;
            // Just the beginning is compared, because the crossing point that follows differs from
            // round to round. Any other MapEngineError fails here, and the first one thrown ends
            // its round.
            EXPECT_TRUE(ex.text().startsWith(QStringLiteral("Объект самопересекается"))) << ex.what();
        }
    }
    // Without this bound the test would also pass if the engine refused everything. Fewer than 200
    // refusals in 300 rounds means that at least 101 ran through all the calls.
    EXPECT_LT(errors, 200) << errors; // most rounds go through
}
