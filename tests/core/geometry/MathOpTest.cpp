/*
 * Checks the free geometry functions: direction angles, distances, offsets of polylines, crossings
 * of lines, rays and segments, ring orientation and degree-minute-second text. Most tests walk a
 * table of inputs and expected results, with a trace naming the failing row. Where a routine hands
 * points back through reference arguments, the tests set those to -1 first if they must prove that
 * a refusal leaves them alone. The random tests use fixed seeds and compare with an independent
 * reckoning, either text conversion or a crossing known beforehand. The property tests at the end
 * rest on Locate and ExpectOnFigure, which measure a reported crossing against the figures it
 * should lie on.
 */
#include "core/geometry/MathOp.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

namespace {

// Expected is in degrees from 0 up to 360, clockwise from the positive Y axis. Kind 1 looks from
// point 1 to point 2, kind 2 looks back the other way, and the other kinds in the table, 0 and 3,
// give 0.
struct DirAngleCase {
    int Kind;
    double X1, Y1, X2, Y2;
    double Expected;
};

TEST(MathOp, DirAngleInEveryQuadrantAndOnTheAxes)
{
    // Kind 2 is the kind 1 angle turned by 180 and brought back under 360: towards (-1,-1) kind 1
    // gives 225, and 225 + 180 - 360 = 45. Coinciding points have no direction and give 0. In the
    // last two rows the sides are 1 and sqrt(3), so the angles are 30 and 180 + 60 = 240.
    const DirAngleCase cases[] = {
        {1, 0, 0, 1, 1, 45},
        {1, 0, 0, 1, -1, 135},
        {1, 0, 0, -1, -1, 225},
        {1, 0, 0, -1, 1, 315},
        {2, 0, 0, 0, 1, 180},
        {3, 0, 0, 1, 1, 0},
        {0, 0, 0, 1, 1, 0},
        {1, 0, 0, 0, 1, 0},
        {1, 0, 0, 1, 0, 90},
        {1, 0, 0, 0, -1, 180},
        {1, 0, 0, -1, 0, 270},
        {2, 0, 0, 1, 1, 225},
        {2, 0, 0, 1, -1, 315},
        {2, 0, 0, -1, -1, 45},
        {2, 0, 0, -1, 1, 135},
        {2, 0, 0, 1, 0, 270},
        {2, 0, 0, -1, 0, 90},
        {2, 0, 0, 0, -1, 0},
        {1, 5, 5, 5, 5, 0},
        {2, 5, 5, 5, 5, 0},
        {1, 10, 20, 11, 20 + std::sqrt(3.0), 30},
        {1, 10, 20, 10 - std::sqrt(3.0), 19, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " (" << c.X1 << "," << c.Y1 << ")->(" << c.X2
                                        << "," << c.Y2 << ")");
        // The comparison knows nothing of full turns: a result of 360 where 0 is expected fails,
        // so this also holds the routine to the range below 360.
        EXPECT_NEAR(DirAngle(c.Kind, c.X1, c.Y1, c.X2, c.Y2), c.Expected, 1e-12);
    }
}

TEST(MathOp, PointDistanceTreatsNearPointsAsOneAndKeepsFifteenDecimals)
{
    struct Case {
        double X1, Y1, X2, Y2, Expected;
    };
    // Points count as one when both coordinate differences are under 0.00001, whatever the length:
    // the first row is about 0.0000127 long and still gives 0. In the third row the Y difference
    // of 1 is far outside, so the small X difference counts again: sqrt(1 + 8.1e-11) =
    // 1.0000000000405.
    const Case cases[] = {
        {0, 0, 0.000009, 0.000009, 0},
        {4300000.5, 1200000.5, 4300000.500009, 1200000.499991, 0},
        {0, 0, 0.000009, 1, 1.0000000000405}, // only one coordinate within the tolerance
        {0, 0, 0.00001, 0, 0.00001},          // the tolerance is strict
        {0, 0, 3, 4, 5},
        {0, 0, 1, 1, 1.414213562373095}, // sqrt(2) = 1.41421356237309505 cut at 15 decimals
        {-2, -3, -2, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " " << c.X2 << "," << c.Y2);
        // Exact equality is meant here. The double nearest to 1.414213562373095 is not the one
        // std::sqrt(2.0) yields, so a result without the fifteen-decimal rounding would fail.
        EXPECT_EQ(PointDistance(c.X1, c.Y1, c.X2, c.Y2), c.Expected);
    }
}

// Any distance is the length's text with fifteen decimals read back: lengths drawn at random from
// 1e-4 to 20, lengths near a half of 1e-15, and the exact halves 2^-16 and 3 * 2^-17.
TEST(MathOp, PointDistanceIsTheLengthsFifteenDecimalText)
{
    // The reference result: to_chars rounds the exact binary value correctly to fifteen decimals
    // and from_chars picks the nearest double to that text. The text has no terminating zero, so
    // its end must be passed as written.ptr. Lengths up to 20 need 18 characters, well inside the
    // buffer.
    const auto byText = [](double D) {
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, D, std::chars_format::fixed, 15);
        double back = 0;
        std::from_chars(text, written.ptr, back);
        return back;
    };
    std::mt19937_64 random(15);
    // The exponent is drawn evenly, so short lengths come up as often as long ones; 10 to the
    // power 1.3 is about 19.95.
    std::uniform_real_distribution<double> power(-4, 1.3);
    // 2^-16 is 0.0000152587890625, sixteen decimals ending in 5, so it lies exactly between two
    // fifteen-decimal values and tests the rule for ties. It is also above the 0.00001 under which
    // points merge, so the distance does not collapse to 0.
    std::vector<double> lengths{std::ldexp(1.0, -16), 3 * std::ldexp(1.0, -17), 4.4999999, 4.5, 7.99999, 8.0};
    for (int i = 0; i < 30000; ++i) {
        const double d = std::pow(10.0, power(random));
        // Odd turns keep the drawn length. Even turns move it next to a half of the fifteenth
        // decimal, where rounding is most easily decided wrongly: 0.001 becomes (1e12 + 0.5) /
        // 1e15 = 0.0010000000000005.
        lengths.push_back(i % 2 ? d : (std::floor(d * 1e15) + 0.5) / 1e15);
    }
    int unlike = 0;
    for (const double d : lengths) {
        const double expected = byText(std::hypot(d, 0.0));
        // The order of the two conditions matters: the counter rises only on a mismatch, and just
        // the first five are printed. The check after the loop still reports the full number.
        if (PointDistance(0, 0, d, 0) != expected && ++unlike <= 5)
            ADD_FAILURE() << std::setprecision(17) << d << ": " << PointDistance(0, 0, d, 0) << " against "
                          << expected;
    }
    EXPECT_EQ(unlike, 0);
}

TEST(MathOp, RingIndexesAndOppositeSides)
{
    // The plain functions count from 0 and those ending in 1 count from 1. In a ring of four the
    // step past the end goes from 3 to 0 in the first pair and from 4 to 1 in the second.
    EXPECT_EQ(RingNextIndex(3, 4), 0);
    EXPECT_EQ(RingNextIndex(1, 4), 2);
    EXPECT_EQ(RingPrevIndex(0, 4), 3);
    EXPECT_EQ(RingPrevIndex(2, 4), 1);
    EXPECT_EQ(RingNextIndex1(4, 4), 1);
    EXPECT_EQ(RingNextIndex1(2, 4), 3);
    EXPECT_EQ(RingPrevIndex1(1, 4), 4);
    EXPECT_EQ(RingPrevIndex1(3, 4), 2);
    // Sides pair up as 1 with 2 and 3 with 4; values outside these pairs, negative ones too, give
    // 0.
    const int sides[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 0}, {-1, 0}};
    for (const auto& s : sides)
        EXPECT_EQ(OppositeSide(s[0]), s[1]) << s[0];
}

TEST(MathOp, AnglesBetweenDirectionsAtVerticesAndOfVectors)
{
    // P2 north, P3 east of P1, and the other way round.
    EXPECT_DOUBLE_EQ(AngleBetweenDirs(0, 0, 0, 1, 1, 0), 270);
    // The result is the direction to P2 minus the direction to P3, brought into the range from 0
    // up to 360, so the order of the points matters: east minus north is 90 - 0 = 90, while north
    // minus east is 0 - 90 + 360 = 270.
    EXPECT_DOUBLE_EQ(AngleBetweenDirs(0, 0, 1, 0, 0, 1), 90);
    EXPECT_DOUBLE_EQ(AngleBetweenDirs(0, 0, 1, 1, 2, 2), 0);

    // The first point is the vertex and the other two end its arms. The angle has no sign and runs
    // from 0 to 180; an arm of no length gives 0.
    struct Vertex {
        double X1, Y1, X2, Y2, X3, Y3, Expected;
    };
    const Vertex vertices[] = {
        {0, 0, 1, 0, 0, 1, 90}, {0, 0, 1, 0, -1, 0, 180}, {0, 0, 1, 0, 1, 1, 45}, {0, 0, 0, 0, 1, 1, 0},
        {0, 0, 1, 1, 0, 0, 0},  {0, 0, 1, 1, 2, 2, 0}, // the cosine rounds to 1.0000000000000002: still no
                                                       // angle, not 180
    };
    for (const auto& v : vertices) {
        SCOPED_TRACE(testing::Message() << v.X2 << "," << v.Y2 << " / " << v.X3 << "," << v.Y3);
        EXPECT_NEAR(AngleAtVertex(v.X1, v.Y1, v.X2, v.Y2, v.X3, v.Y3), v.Expected, 1e-9);
    }

    struct Vec {
        double DX, DY, Expected;
    };
    // Unlike DirAngle, this angle starts at the positive X axis, grows counter-clockwise and
    // carries a sign. Due west must come out as -180, since +180 would miss the expected value by
    // 360. A vector of no length gives 0.
    const Vec vectors[] = {{1, 0, 0},    {0, 1, 90},     {-1, 0, -180}, {0, -1, -90}, {1, 1, 45},
                           {-1, 1, 135}, {-1, -1, -135}, {1, -1, -45},  {0, 0, 0}};
    // Starting from (10, 10) instead of the origin shows that the angle is taken from the
    // difference of the points.
    for (const auto& v : vectors)
        EXPECT_NEAR(VectorAngle(10, 10, 10 + v.DX, 10 + v.DY), v.Expected, 1e-12) << v.DX << "," << v.DY;
}

TEST(MathOp, SidesAndSignedDistances)
{
    // The sign tells the side as seen from P1 towards P2: positive on the left, negative on the
    // right.
    EXPECT_DOUBLE_EQ(SignedDistanceToLine(0, 0, 10, 0, 3, 4), 4);
    EXPECT_DOUBLE_EQ(SignedDistanceToLine(0, 0, 10, 0, 3, -4), -4);
    EXPECT_EQ(PointSideOfLine(0, 0, 10, 0, 3, 4), tsLeft);
    EXPECT_EQ(PointSideOfLine(0, 0, 10, 0, 3, -4), tsRight);
    EXPECT_EQ(PointSideOfLine(0, 0, 10, 0, 5, 0), tsRight); // on the line counts as right
    // With both line ends in one place there is no direction, so no side can be named either.
    EXPECT_EQ(PointSideOfLine(2, 2, 2, 2, 2, 2), tsNone);

    // Plane coordinates of millions of metres: a millimetre off the line stays a millimetre.
    const double x1 = 4312345.678, y1 = 1234567.891;
    // The line runs along (7, 3), whose length is sqrt(58), and its left normal is (-3, 7) /
    // sqrt(58). The tested point is the middle of the line, (3.5, 1.5) from P1, moved 0.003 along
    // that normal. Neighbouring doubles near 4.3 million are about 1e-9 apart, hence the tolerance
    // of 1e-8.
    EXPECT_NEAR(SignedDistanceToLine(x1, y1, x1 + 7, y1 + 3, x1 + 3.5 - 0.003 / std::sqrt(58.0) * 3,
                                     y1 + 1.5 + 0.003 / std::sqrt(58.0) * 7),
                0.003, 1e-8);

    double x = 0, y = 0, z = 0;
    CrossProduct3(x, y, z, 1, 0, 0, 0, 1, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
    // Unequal components catch swapped terms or signs: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6 and 2*6 - 3*5
    // = -3.
    CrossProduct3(x, y, z, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(z, -3);
}

TEST(MathOp, MovingPoints)
{
    double x = 0, y = 0;
    // The arguments after the outputs are the centre, the angle in degrees and the point. Positive
    // angles turn counter-clockwise, so (1, 0) goes to (0, 1).
    RotatePoint(x, y, 0, 0, 90, 1, 0);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    RotatePoint(x, y, 5, 5, 180, 6, 5);
    EXPECT_NEAR(x, 4, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    // A zero angle must give the point back to the last bit, hence the exact comparison below.
    RotatePoint(x, y, 5, 5, 0, 7, 8);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);

    struct Offset {
        int Code;
        double Dist, X, Y;
    };
    // Line to the north; base (0, 5).
    const Offset sideways[] = {{1, 2, -2, 5}, {2, 2, 2, 5}, {3, 2, 0, 5}, {1, 0, 0, 5}, {1, -2, 2, 5}};
    // Code 1 goes to the left of the line's direction and code 2 to the right; code 3 leaves the
    // base where it is. A negative distance changes sides, so code 1 with -2 lands where code 2
    // with 2 does.
    for (const auto& o : sideways) {
        OffsetPointSideways(o.Code, x, y, 0, 0, 0, 10, 0, 5, o.Dist);
        EXPECT_NEAR(x, o.X, 1e-12) << o.Code << " " << o.Dist;
        EXPECT_NEAR(y, o.Y, 1e-12) << o.Code << " " << o.Dist;
    }
    // Code 2 moves the base on towards P2 and code 1 back towards P1: from (0, 5) by 3 that gives
    // Y = 8 and Y = 2. Code 0 or a zero distance leaves it alone.
    const Offset along[] = {{2, 3, 0, 8}, {1, 3, 0, 2}, {0, 3, 0, 5}, {2, 0, 0, 5}};
    for (const auto& o : along) {
        OffsetPointAlong(o.Code, x, y, 0, 0, 0, 10, 0, 5, o.Dist);
        EXPECT_NEAR(x, o.X, 1e-12) << o.Code << " " << o.Dist;
        EXPECT_NEAR(y, o.Y, 1e-12) << o.Code << " " << o.Dist;
    }
    OffsetPointSideways(1, x, y, 3, 3, 3, 3, 1, 1, 5); // no direction: the base
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);

    // The perpendicular stands on the line at P2, here x = 10, and the point is dropped onto it:
    // it keeps its distance and side from the line P1P2 but loses its place along it.
    ProjectOntoPerpendicular(x, y, 0, 0, 10, 0, 3, 4);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 4, 1e-12);
    ProjectOntoPerpendicular(x, y, 0, 0, 10, 0, 3, -4);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, -4, 1e-12);
}

TEST(MathOp, PerpendicularFootFallsWhereThePerpendicularMeetsTheLine)
{
    struct Case {
        double X1, Y1, X2, Y2, PX, PY, X, Y;
    };
    // The foot is P1 + t * (P2 - P1), with t not limited to 0..1. For the diagonal and P = (0,
    // 10), t = 100 / 200 = 0.5 gives (5, 5); for (-10, 0), t = -0.5 gives (-5, -5).
    const Case cases[] = {
        {0, 0, 10, 0, 3, 4, 3, 0},
        {0, 0, 10, 0, -3, 4, -3, 0}, // behind P1: the foot is behind P1 too
        {0, 0, 10, 0, 15, -2, 15, 0},
        {0, 0, 10, 0, 5, 0, 5, 0}, // a point on the line is its own foot
        {0, 0, 10, 10, 0, 10, 5, 5},
        {0, 0, 10, 10, -10, 0, -5, -5},
        {4312345.5, 1234567.25, 4312355.5, 1234567.25, 4312340.5, 1234567.2500001, 4312340.5, 1234567.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "P " << c.PX << "," << c.PY);
        double x = 0, y = 0;
        PerpendicularFoot(x, y, c.X1, c.Y1, c.X2, c.Y2, c.PX, c.PY);
        // At 4.3 million the spacing of doubles is about 0.93e-9, so this tolerance allows the
        // last row an error of a single step in X.
        EXPECT_NEAR(x, c.X, 1e-9);
        EXPECT_NEAR(y, c.Y, 1e-9);
    }
}

TEST(MathOp, BoxPositionBeyondPoint)
{
    struct Case {
        double X1, Y1, X, Y;
    };
    // P2 = (10, 10); box 4 wide and 2 high.
    const Case cases[] = {{5, 5, 10, 12}, {15, 5, 6, 12}, {15, 15, 6, 10}, {5, 15, 10, 10}, {10, 10, 10, 10}};
    // The result is the upper left corner of a box that touches P2 with one corner and lies on the
    // side away from P1. With P1 at (15, 5) the box reaches left and up from P2, so x = 10 - 4 = 6
    // and y = 10 + 2 = 12. Where P1 and P2 coincide, it lies to the right and below.
    for (const auto& c : cases) {
        double x = 0, y = 0;
        // The last four numbers are two opposite corners of the box. Just its size enters the
        // result; its present place, far from P2, does not.
        BoxPositionBeyondPoint(x, y, c.X1, c.Y1, 10, 10, 100, 200, 104, 202);
        EXPECT_EQ(x, c.X) << c.X1 << "," << c.Y1;
        EXPECT_EQ(y, c.Y) << c.X1 << "," << c.Y1;
    }
}

TEST(MathOp, LineIntersectionAndParallelLines)
{
    double x = -1, y = -1;
    // The diagonals of a square of side 10 meet in its middle.
    ASSERT_TRUE(LineIntersection(x, y, 0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);

    struct Parallel {
        double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    };
    const Parallel parallel[] = {
        {0, 0, 10, 0, 0, 5, 10, 5},
        {0, 0, 0.1, 0.3, 1, 0, 1.1, 0.3}, // 1.1 - 1 is not 0.1 in binary: still parallel
        {0, 0, 10, 0, 3, 0, 7, 0},        // the same line
        {2, 2, 2, 2, 0, 5, 10, 5},        // no first line
    };
    for (const auto& p : parallel) {
        // The marks are set again for each row, so that a row which wrongly wrote its outputs does
        // not make the following rows fail as well.
        x = -1;
        y = -1;
        EXPECT_FALSE(LineIntersection(x, y, p.X1, p.Y1, p.X2, p.Y2, p.X3, p.Y3, p.X4, p.Y4));
        EXPECT_EQ(x, -1); // outputs untouched
        EXPECT_EQ(y, -1);
    }
}

// One set of points serves three routines that differ in what they limit. Ray takes P1 towards P2
// without end and P3P4 as a whole line; LineSegment takes P1P2 as a whole line and P3P4 between
// its ends; Segment limits both. X and Y hold the place where the whole lines meet.
struct CrossCase {
    const char* What;
    double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    bool Ray, LineSegment, Segment;
    double X, Y;
};

TEST(MathOp, RaySegmentAndLineCrossings)
{
    // In the second row the crossing at x = 15 is past P2 at x = 10, so just the segment test
    // refuses it. In the fourth row P3P4 begins at y = 1, above the crossing at y = 0: the ray
    // test ignores that, the other two refuse.
    const CrossCase cases[] = {
        {"inside everything", 0, 0, 10, 0, 5, -5, 5, 5, true, true, true, 5, 0},
        {"beyond the first segment", 0, 0, 10, 0, 15, -5, 15, 5, true, true, false, 15, 0},
        {"behind the ray", 0, 0, 10, 0, -5, -5, -5, 5, false, true, false, -5, 0},
        {"past the end of P3P4", 0, 0, 10, 0, 5, 1, 5, 6, true, false, false, 5, 0},
        {"at the end P4", 0, 0, 10, 0, 5, 5, 5, 0, true, true, true, 5, 0},
        {"at P1", 0, 0, 10, 0, 0, -5, 0, 5, true, true, true, 0, 0},
        {"a micron past P4 counts as on it", 0, 0, 10, 0, 5, 5, 5, 0.000001, true, true, true, 5, 0},
        {"a millimetre past P4 does not", 0, 0, 10, 0, 5, 5, 5, 0.001, true, false, false, 5, 0},
        {"P3 and P4 given nearest first", 0, 0, 10, 0, 4, -1, 2, 1, true, true, true, 3, 0},
        // True crossings whose distance sums |P1C| + |P2C| and |P1P2| part at the last bits, across a
        // boundary of ten-decimal rounding.
        {"distance sums across a rounding boundary", 4350987.4649999999, 1206809.8459999999,
         4351122.1869999999, 1207053.375, 4351224.0379999997, 1206770.122, 4350951.9689999996,
         1206981.3499999999, true, true, true, 4351043.1711772373, 1206910.5427654616},
        {"distance sums across a rounding boundary, again", 4317821.1830000002, 1235651.5730000001,
         4318119.6310000001, 1235684.3560000001, 4318054.1749999998, 1235615.9180000001, 4317780.6119999997,
         1235824.7320000001, true, true, true, 4317984.0295683341, 1235669.4608700804},
        {"plane coordinates of millions", 4312345.123, 1234567.891, 4312445.123, 1234667.891, 4312445.123,
         1234567.891, 4312345.123, 1234667.891, true, true, true, 4312395.123, 1234617.891},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        double x = -1, y = -1;
        const bool ray = RayLineIntersection(x, y, c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4);
        EXPECT_EQ(ray, c.Ray);
        if (ray) {
            // At coordinates above four million this allows about a hundred steps of a double,
            // enough for rounding in the division and still far below the point tolerance.
            EXPECT_NEAR(x, c.X, 1e-7);
            EXPECT_NEAR(y, c.Y, 1e-7);
        } else {
            EXPECT_EQ(x, -1);
        }
        // A crossing found by the call before would still stand in x and y; without this reset the
        // check for untouched outputs could not tell it from a new one.
        x = y = -1;
        const bool lineSeg = LineSegmentIntersection(x, y, c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4);
        EXPECT_EQ(lineSeg, c.LineSegment);
        if (!lineSeg) {
            EXPECT_EQ(x, -1);
        }
        x = y = -1;
        const bool seg = SegmentIntersection(x, y, c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4);
        EXPECT_EQ(seg, c.Segment);
        if (seg) {
            EXPECT_NEAR(x, c.X, 1e-7);
            EXPECT_NEAR(y, c.Y, 1e-7);
        } else {
            EXPECT_EQ(x, -1);
        }
    }
}

// Builds the point array in the order given and with empty names. It does not close the ring; a
// row that wants a closed ring repeats the first point.
TDinArrayOfPoints Ring(std::initializer_list<std::pair<double, double>> Coords)
{
    TDinArrayOfPoints points;
    for (const auto& [x, y] : Coords)
        points.append(TMapPoint{x, y, QString()});
    return points;
}

TEST(MathOp, RingOrientationAndTurnBalance)
{
    struct Case {
        const char* What;
        TDinArrayOfPoints Points;
        int Count;
        TTurnSide Orientation, Balance;
    };
    // Repeating the first point at the end must not change either answer. Fewer than three points
    // give tsNone, and a count of 9 for three points is taken as three. The spike has twice the
    // area 20 - 2 + 1 = 19, a positive sum, so it runs counter-clockwise.
    const Case cases[] = {
        {"counter-clockwise square", Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 4, tsLeft,
         tsCounterClockwiseByAngles},
        {"clockwise square", Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), 4, tsRight, tsClockwiseByAngles},
        {"closed counter-clockwise square", Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 5, tsLeft,
         tsCounterClockwiseByAngles},
        // Counter-clockwise, though the vertex after the rightmost one lies lower.
        {"spike at the right", Ring({{1, -10}, {2, 0}, {0, -1}}), 3, tsLeft, tsCounterClockwiseByAngles},
        {"clockwise at plane coordinates",
         Ring({{4312345.1, 1234567.2},
               {4312345.1, 1234577.2},
               {4312355.1, 1234577.2},
               {4312355.1, 1234567.2}}),
         4, tsRight, tsClockwiseByAngles},
        {"no points", Ring({}), 0, tsNone, tsNone},
        {"two points", Ring({{0, 0}, {1, 1}}), 2, tsNone, tsNone},
        {"count beyond the array", Ring({{0, 0}, {10, 0}, {10, 10}}), 9, tsLeft, tsCounterClockwiseByAngles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(RingOrientation(c.Points, c.Count), c.Orientation);
        EXPECT_EQ(RingTurnBalance(c.Points, c.Count), c.Balance);
    }
    // Three points on one line enclose nothing, so the signed area has no sign to decide by.
    EXPECT_EQ(RingOrientation(Ring({{0, 0}, {5, 0}, {10, 0}}), 3), tsNone); // no area
}

TEST(MathOp, FindPointIndexNeedsExactCoordinates)
{
    const TDinArrayOfPoints points = Ring({{0, 0}, {1, 2}, {3, 4}, {1, 2}});
    // Indexes count from 0, and of the two equal points at 1 and 3 the first is returned.
    EXPECT_EQ(FindPointIndex(points, 1, 2), 1);
    EXPECT_EQ(FindPointIndex(points, 3, 4), 2);
    // A millionth off is no match, although PointDistance would take the two points as one. An
    // empty array gives -1 as well.
    EXPECT_EQ(FindPointIndex(points, 3, 4.000001), -1);
    EXPECT_EQ(FindPointIndex({}, 0, 0), -1);
}

void ExpectPoints(const TDinArrayOfPoints& Actual, std::initializer_list<std::pair<double, double>> Expected)
{
    // The size must be asserted before the loop, which indexes Actual by the expected points. A
    // failed assertion leaves just this helper and the calling test goes on.
    ASSERT_EQ(Actual.size(), static_cast<int>(Expected.size()));
    int i = 0;
    for (const auto& [x, y] : Expected) {
        EXPECT_NEAR(Actual[i].X, x, 1e-9) << "point " << i;
        EXPECT_NEAR(Actual[i].Y, y, 1e-9) << "point " << i;
        ++i;
    }
}

TEST(MathOp, AddOffsetSegmentBuildsMitredParallelLines)
{
    // Centre polyline (0,0) -> (10,0) -> (10,10), offset 1.
    struct Case {
        int Kind;
        std::initializer_list<std::pair<double, double>> Left, Right;
    };
    // Kind 0 offsets the left line and copies the centre line to the right, kind 1 does the
    // reverse, and kind 2 offsets both. At the corner the left offsets y = 1 and x = 9 meet at (9,
    // 1), and the right ones y = -1 and x = 11 at (11, -1).
    const Case cases[] = {
        {0, {{0, 1}, {9, 1}, {9, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {1, {{0, 0}, {10, 0}, {10, 10}}, {{0, -1}, {11, -1}, {11, 10}}},
        {2, {{0, 1}, {9, 1}, {9, 10}}, {{0, -1}, {11, -1}, {11, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        TDinArrayOfPoints left, right;
        // The first argument is the number of the vertex reached, counted from 1, followed later
        // by that vertex and the one before it. Vertex 2 starts the lines. The corner can be
        // settled only by the call for vertex 3, because it depends on both segments; the calls
        // must therefore come in this order on the same arrays.
        ASSERT_TRUE(AddOffsetSegment(2, c.Kind, left, 10, 0, 0, 0, 1, right));
        ASSERT_TRUE(AddOffsetSegment(3, c.Kind, left, 10, 10, 10, 0, 1, right));
        ExpectPoints(left, c.Left);
        ExpectPoints(right, c.Right);
    }

    TDinArrayOfPoints left = Ring({{1, 1}}), right = Ring({{2, 2}, {3, 3}});
    // An unknown kind returns false and leaves both arrays as they were. They hold different
    // numbers of points so that a swap would show too.
    EXPECT_FALSE(AddOffsetSegment(2, 5, left, 10, 0, 0, 0, 1, right));
    ExpectPoints(left, {{1, 1}});
    ExpectPoints(right, {{2, 2}, {3, 3}});
}

TEST(MathOp, AddOffsetSegmentKeepsTheJointOfAStraightContinuation)
{
    // Three collinear vertices at plane coordinates: the offsets of the middle vertex agree only
    // up to rounding, and the joint must stay at the middle vertex's offset.
    const double x0 = 4312345.123, y0 = 1234567.891;
    TDinArrayOfPoints left, right;
    ASSERT_TRUE(AddOffsetSegment(2, 0, left, x0 + 3.3, y0 + 1.1, x0, y0, 2.5, right));
    ASSERT_TRUE(AddOffsetSegment(3, 0, left, x0 + 6.6, y0 + 2.2, x0 + 3.3, y0 + 1.1, 2.5, right));
    ASSERT_EQ(left.size(), 3);
    const double len = std::hypot(3.3, 1.1);
    // The left normal of (3.3, 1.1) is (-1.1, 3.3) / len, so the joint lies about 0.79 to the west
    // and 2.37 to the north of the middle vertex. Meeting the two nearly identical offset lines
    // instead could put it anywhere along them.
    EXPECT_NEAR(left[1].X, x0 + 3.3 - 2.5 * 1.1 / len, 1e-6);
    EXPECT_NEAR(left[1].Y, y0 + 1.1 + 2.5 * 3.3 / len, 1e-6);
}

TEST(MathOp, DegreesMinutesSeconds)
{
    struct Case {
        double Value;
        const char* Text;
        int Deg, Min, Sec;
    };
    // An int cannot hold a negative zero, so for -0.5 the sign survives in the text while the
    // degrees are plain 0. A value that rounds to nothing, such as -0.0000001, loses its sign in
    // the text too. For 10.999861 the part after the point is 3599.4996 seconds, just under the
    // half, so it stays at 59 minutes 59 seconds.
    const Case cases[] = {
        {12.5, "12°30’00”", 12, 30, 0},
        {12.501389, "12°30’05”", 12, 30, 5},
        {0, "0°0’00”", 0, 0, 0},
        {-0.5, "-0°30’00”", 0, 30, 0},
        {-12.25, "-12°15’00”", -12, 15, 0},
        {-0.0000001, "0°0’00”", 0, 0, 0},
        // 59.9999 seconds and the like round into the next degree, never to 60 minutes.
        {10.9999, "11°0’00”", 11, 0, 0},
        {-10.99999, "-11°0’00”", -11, 0, 0},
        {359.99999, "360°0’00”", 360, 0, 0},
        {10.999861, "10°59’59”", 10, 59, 59},
        // Whole seconds: 0.000125 of a degree is 0.45", 0.000139 is 0.5004"; exact halves go to even.
        {1.000125, "1°0’00”", 1, 0, 0},
        {1.000139, "1°0’01”", 1, 0, 1},
        {1.00125, "1°0’04”", 1, 0, 4},
        {1.00375, "1°0’14”", 1, 0, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(DegToDmsText(c.Value), QString::fromUtf8(c.Text));
        EXPECT_EQ(DmsDegrees(c.Value), c.Deg);
        EXPECT_EQ(DmsMinutes(c.Value), c.Min);
        EXPECT_EQ(DmsSeconds(c.Value), c.Sec);
    }
    QString d, m, s;
    // Minutes are written without padding, seconds with two digits.
    DegToDmsParts(d, m, s, 7.25);
    EXPECT_EQ(d, "7");
    EXPECT_EQ(m, "15");
    EXPECT_EQ(s, "00");

    // The text of an angle is its parts joined, for any angle: drawn at random, typed to six
    // decimals (each near the half of a millionth that the text's rounding turns on), and at the
    // halves of a second.
    std::mt19937_64 random(104);
    // Hand-picked values around a change in the number of digits, a large one, a negative one, and
    // odd halves of a millionth.
    std::vector<double> angles{999.9999995, 1000.0, 1e7, -359.5, 0.0000005, 0.0000015};
    std::uniform_real_distribution<double> angle(0, 1100);
    for (int i = 0; i < 30000; ++i) {
        const double a = angle(random);
        angles.push_back(i % 3 == 0 ? a : i % 3 == 1 ? std::round(a * 1e7) / 1e7 : (std::round(a * 7200) + 0.5) / 7200);
    }
    int unlike = 0;
    for (const double a : angles) {
        DegToDmsParts(d, m, s, a);
        // The signs for degree, minute and second are given by code point, so the comparison does
        // not depend on how the text literals are encoded.
        const QString joined = d + QChar(0x00B0) + m + QChar(0x2019) + s + QChar(0x201D);
        if (DegToDmsText(a) != joined && ++unlike <= 5)
            ADD_FAILURE() << QString::number(a, 'g', 17).toStdString() << ": " << DegToDmsText(a).toStdString()
                          << " against " << joined.toStdString();
    }
    EXPECT_EQ(unlike, 0);

    struct Back {
        int Deg, Min, Sec;
        double Value;
    };
    // The sign of the degrees covers minutes and seconds as well: -12 and 30 give -12.5, not
    // -11.5. The result is rounded to six decimals, so one second, 0.00027777..., becomes
    // 0.000278.
    const Back back[] = {{12, 30, 0, 12.5},       {-12, 30, 0, -12.5}, {0, 0, 1, 0.000278},
                         {10, 59, 59, 10.999722}, {-3, 0, 36, -3.01},  {0, 0, 0, 0}};
    for (const auto& b : back)
        EXPECT_DOUBLE_EQ(DmsToDeg(b.Deg, b.Min, b.Sec), b.Value) << b.Deg << " " << b.Min << " " << b.Sec;
}

// ----- property tests: a crossing that a routine reports lies on both figures -----

constexpr double OnFigureTolerance = 2 * PointTolerance; // the point tolerance in both coordinates

// Position of C along A -> B as a length from A, and its distance from the line AB.
void Locate(double AX, double AY, double BX, double BY, double CX, double CY, double& Along, double& Off)
{
    // Along is the dot product and Off the cross product, both divided by the length of AB. For A
    // = (0, 0), B = (10, 0) and C = (3, 4) they are 3 and 4. A and B must differ, or the division
    // has no meaning.
    const double len = std::hypot(BX - AX, BY - AY);
    Along = ((CX - AX) * (BX - AX) + (CY - AY) * (BY - AY)) / len;
    Off = std::fabs((BX - AX) * (CY - AY) - (BY - AY) * (CX - AX)) / len;
}

enum class Figure { Line, Ray, Segment };

// The distance from the line is checked for all three figures. A ray adds the limit at A, and a
// segment adds the limits at both A and B, so the order of the two points matters for a ray.
void ExpectOnFigure(Figure F, double AX, double AY, double BX, double BY, double CX, double CY)
{
    double along = 0, off = 0;
    Locate(AX, AY, BX, BY, CX, CY, along, off);
    EXPECT_LE(off, OnFigureTolerance);
    if (F != Figure::Line) {
        EXPECT_GE(along, -OnFigureTolerance);
    }
    if (F == Figure::Segment) {
        EXPECT_LE(along, std::hypot(BX - AX, BY - AY) + OnFigureTolerance);
    }
}

TEST(MathOpProperty, ReportedCrossingsLieOnBothFigures)
{
    std::mt19937_64 rng(20261213);
    // Each case is drawn within 500 of the origin and then moved to a base in the millions, which
    // brings in the rounding of real plane coordinates.
    std::uniform_real_distribution<double> baseX(4.2e6, 4.4e6), baseY(1.1e6, 1.3e6), local(-500.0, 500.0);
    std::uniform_int_distribution<int> snap(0, 3);
    // Hits per routine, in the order line, ray, line with segment, segment.
    int found[4] = {0, 0, 0, 0};
    for (int n = 0; n < 4000; ++n) {
        const double bx = baseX(rng), by = baseY(rng);
        double p[8];
        for (double& v : p)
            v = local(rng);
        // Now and then make the crossing fall on an end point, where the tolerance decides.
        if (snap(rng) == 0) {
            // The crossing is worked out in the small local coordinates and becomes P4. Adding the
            // base rounds it again, so it may end up a hair to either side of the end. Parallel
            // lines keep the drawn P4.
            double cx = 0, cy = 0;
            if (LineIntersection(cx, cy, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])) {
                p[6] = cx;
                p[7] = cy;
            }
        }
        const double x1 = bx + p[0], y1 = by + p[1], x2 = bx + p[2], y2 = by + p[3];
        const double x3 = bx + p[4], y3 = by + p[5], x4 = bx + p[6], y4 = by + p[7];
        SCOPED_TRACE(n);
        double x = 0, y = 0;
        // Nearly parallel lines can meet very far away, where a rounding error in their direction
        // moves the crossing by more than the tolerance; such results are left out.
        if (LineIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4) && std::hypot(x - bx, y - by) < 1e5) {
            ++found[0];
            ExpectOnFigure(Figure::Line, x1, y1, x2, y2, x, y);
            ExpectOnFigure(Figure::Line, x3, y3, x4, y4, x, y);
        }
        if (RayLineIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4)) {
            ++found[1];
            ExpectOnFigure(Figure::Ray, x1, y1, x2, y2, x, y);
            ExpectOnFigure(Figure::Line, x3, y3, x4, y4, x, y);
        }
        if (LineSegmentIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4)) {
            ++found[2];
            ExpectOnFigure(Figure::Line, x1, y1, x2, y2, x, y);
            ExpectOnFigure(Figure::Segment, x3, y3, x4, y4, x, y);
        }
        if (SegmentIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4)) {
            ++found[3];
            ExpectOnFigure(Figure::Segment, x1, y1, x2, y2, x, y);
            ExpectOnFigure(Figure::Segment, x3, y3, x4, y4, x, y);
        }
        // Stop at the first bad case, or one fault could print thousands of messages.
        if (HasFailure())
            break;
    }
    // Each routine must have had its say many times, or the property proves little.
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(found[k], 400) << "routine " << k;
}

TEST(MathOpProperty, SegmentsThatCrossAreFoundAndThoseThatMissAreNot)
{
    std::mt19937_64 rng(4471);
    // The turn stays two degrees away from parallel at both ends, so rounding shifts the crossing
    // little. The reach of at least 0.01 puts the crossing clearly inside both segments.
    std::uniform_real_distribution<double> baseX(4.2e6, 4.4e6), baseY(1.1e6, 1.3e6), angle(0.0, 360.0),
        turn(2.0, 178.0), reach(0.01, 300.0), gap(0.001, 50.0);
    for (int n = 0; n < 4000; ++n) {
        SCOPED_TRACE(n);
        // The crossing is chosen first and the segments are laid through it, s back and e ahead
        // along each direction. The right answer is thus known without any intersection formula.
        const double cx = baseX(rng), cy = baseY(rng);
        const double a1 = angle(rng) * RadiansPerDegree;
        const double a2 = a1 + turn(rng) * RadiansPerDegree;
        const double u1x = std::cos(a1), u1y = std::sin(a1), u2x = std::cos(a2), u2y = std::sin(a2);
        const double s1 = reach(rng), e1 = reach(rng), s2 = reach(rng), e2 = reach(rng);
        const double x1 = cx - s1 * u1x, y1 = cy - s1 * u1y, x2 = cx + e1 * u1x, y2 = cy + e1 * u1y;
        const double x3 = cx - s2 * u2x, y3 = cy - s2 * u2y, x4 = cx + e2 * u2x, y4 = cy + e2 * u2y;
        double x = 0, y = 0;
        ASSERT_TRUE(SegmentIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4));
        EXPECT_NEAR(x, cx, 1e-6);
        EXPECT_NEAR(y, cy, 1e-6);
        ASSERT_TRUE(LineSegmentIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4));
        ASSERT_TRUE(RayLineIntersection(x, y, x1, y1, x2, y2, x3, y3, x4, y4));

        // The second segment slid along its own line until it starts past the crossing: neither
        // the first line nor the first segment meets it any more.
        const double g = gap(rng);
        // The slid segment starts g past the crossing and keeps its direction, with length e2. The
        // smallest gap, 0.001, is the millimetre that the table of crossings above already counts
        // as a miss.
        const double x3b = cx + g * u2x, y3b = cy + g * u2y, x4b = cx + (g + e2) * u2x,
                     y4b = cy + (g + e2) * u2y;
        EXPECT_FALSE(SegmentIntersection(x, y, x1, y1, x2, y2, x3b, y3b, x4b, y4b));
        EXPECT_FALSE(LineSegmentIntersection(x, y, x1, y1, x2, y2, x3b, y3b, x4b, y4b));
        // A ray that starts past the crossing and points away from it misses the line's crossing.
        EXPECT_FALSE(RayLineIntersection(x, y, cx + g * u1x, cy + g * u1y, cx + (g + 1) * u1x,
                                         cy + (g + 1) * u1y, x3, y3, x4, y4));
        if (HasFailure())
            break;
    }
}

} // namespace
