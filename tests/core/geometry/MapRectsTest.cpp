/*
 * Checks map rectangles, which are kept as four named points, together with window rectangles and
 * the conversion of pixels to hundredths of a millimetre. Most tests run through a table of cases
 * and label each failure with the case it came from. The checks concentrate on borders and
 * rounding: touching edges, exact halves, zero resolution and overflow. The device test needs a
 * running QGuiApplication with a 96 dpi screen.
 */
#include "core/geometry/MapRects.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TMapRect Rect(double X1, double Y1, double X2, double Y2)
{
    TMapRect r;
    MakeMapRect(r, X1, Y1, X2, Y2);
    return r;
}

TEST(MapRects, MakeMapRectCornersAndSizes)
{
    const TMapRect r = Rect(0, 10, 20, 0);
    EXPECT_EQ(MapRectWidth(r), 20);
    EXPECT_EQ(MapRectHeight(r), 10);
    // The corners go down the first X and then down the second: P[0] and P[3] are the two given
    // points, P[1] and P[2] are made from them.
    const double corners[4][2] = {{0, 10}, {0, 0}, {20, 10}, {20, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.P[i].X, corners[i][0]) << i;
        EXPECT_EQ(r.P[i].Y, corners[i][1]) << i;
    }
}

TEST(MapRects, PointsKeepTheirNames)
{
    TMapPoint p{1, 2, QStringLiteral("A")};
    SetMapPoint(p, 3, 4);
    EXPECT_EQ(p.X, 3);
    EXPECT_EQ(p.Y, 4);
    EXPECT_EQ(p.Name, "A");
    // A 3-4-5 triangle in millionths: the distance must not be lost to rounding of the
    // coordinates.
    EXPECT_DOUBLE_EQ(MapPointDistance(TMapPoint{0, 0, {}}, TMapPoint{0.000003, 0.000004, {}}), 0.000005);

    TMapRect r;
    MapRectFromPoints(TMapPoint{1, 9, QStringLiteral("верх")}, TMapPoint{5, 2, QStringLiteral("низ")}, r);
    EXPECT_EQ(r.P[0].Name, "верх");
    EXPECT_EQ(r.P[3].Name, "низ");
    EXPECT_EQ(r.P[1].X, 1);
    EXPECT_EQ(r.P[1].Y, 2);
    EXPECT_EQ(r.P[2].X, 5);
    EXPECT_EQ(r.P[2].Y, 9);
    // The names travel with the two given points. A corner made from both has no name of its own.
    EXPECT_TRUE(r.P[1].Name.isEmpty());
}

TEST(MapRects, RectanglesApartByMode)
{
    struct Case {
        const char* What;
        TMapRect A, B;
        int Mode;
        bool Apart;
    };
    // Map rectangles: corner 1 upper left (largest Y). Screen rectangles: corner 1 with the smallest Y.
    const Case cases[] = {
        {"map: overlapping", Rect(0, 10, 10, 0), Rect(5, 15, 15, 5), 0, false},
        {"map: sharing an edge", Rect(0, 10, 10, 0), Rect(10, 10, 20, 0), 0, false},
        {"map: side by side", Rect(0, 10, 10, 0), Rect(11, 10, 20, 0), 0, true},
        {"map: one above the other", Rect(0, 10, 10, 0), Rect(0, 30, 10, 11), 0, true},
        {"screen: overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), 1, false},
        {"screen: sharing an edge", Rect(0, 0, 10, 10), Rect(0, 10, 10, 20), 1, false},
        {"screen: below", Rect(0, 0, 10, 10), Rect(0, 11, 10, 20), 1, true},
        {"other mode", Rect(0, 10, 10, 0), Rect(50, 60, 70, 50), 7, false},
    };
    // Touching edges do not count as apart in either mode. A mode other than 0 or 1 gives false
    // even for rectangles far from each other.
    for (const auto& c : cases)
        EXPECT_EQ(MapRectsApart(c.A, c.B, c.Mode), c.Apart) << c.What;
}

TEST(MapRects, IntersectionShapes)
{
    struct Case {
        const char* What;
        TMapRect A, B;
        int Shape;
        double X1, Y1, X2, Y2;
    };
    // Shape is 0 for nothing in common, 1 for a point, 2 for an edge and 3 for an area. In the
    // overlapping case X runs from max(0, 5) = 5 to min(10, 15) = 10, and Y from min(10, 15) = 10
    // down to max(0, 5) = 5.
    const Case cases[] = {
        {"apart", Rect(0, 10, 10, 0), Rect(20, 10, 30, 0), 0, 0, 0, 0, 0},
        {"sharing an edge", Rect(0, 10, 10, 0), Rect(10, 10, 20, 0), 2, 10, 10, 10, 0},
        {"sharing an edge, one shorter", Rect(0, 10, 10, 0), Rect(0, 20, 5, 10), 2, 0, 10, 5, 10},
        {"sharing a corner", Rect(0, 10, 10, 0), Rect(10, 20, 20, 10), 1, 10, 10, 10, 10},
        {"overlapping", Rect(0, 10, 10, 0), Rect(5, 15, 15, 5), 3, 5, 10, 10, 5},
        {"inside", Rect(0, 10, 10, 0), Rect(2, 8, 4, 6), 3, 2, 8, 4, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TMapRect r = Rect(-1, -1, -1, -1);
        EXPECT_EQ(IntersectMapRects(c.A, c.B, r), c.Shape);
        // Without a common part there are no corners to compare, so the result rectangle is not
        // examined.
        if (c.Shape == 0)
            continue;
        const TMapRect expected = Rect(c.X1, c.Y1, c.X2, c.Y2);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.P[i].X, expected.P[i].X) << "corner " << i + 1;
            EXPECT_EQ(r.P[i].Y, expected.P[i].Y) << "corner " << i + 1;
        }
    }
}

TEST(MapRects, PixelsToHiMetric)
{
    struct Case {
        int Pixels, Ppi, HiMetric;
    };
    // An inch is 2540 units, so 3 pixels at 96 per inch are 79.375, rounded to 79. One pixel at
    // 5080 is exactly 0.5 and becomes 1. A resolution of 0 gives 0 instead of a division, and a
    // result too large for an int stops at INT32_MAX.
    const Case cases[] = {
        {96, 96, 2540}, {0, 96, 0},
        {1, 96, 26},    {3, 96, 79},
        {-3, 96, -79},  {300, 300, 2540},
        {1, 5080, 1},   {-1, 5080, -1}, // an exact half rounds away from zero
        {2, 0, 0},      {2000000000, 1, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelsToHiMetric(c.Pixels, c.Ppi), c.HiMetric) << c.Pixels << " at " << c.Ppi;
}

TEST(MapRects, PixelsToHiMetricTakesTheDeviceResolution)
{
    // The screen of the test platform works at 96 dpi.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(qRound(screen->logicalDotsPerInchX()), 96);
    // A null device means the primary screen, so 96 pixels are one inch and 48 are half an inch.
    EXPECT_EQ(PixelsToHiMetricX(0, 96), 2540);
    EXPECT_EQ(PixelsToHiMetricY(nullptr, 48), 1270);

    // A device with its own resolution, different across and down: 300 by 150 dpi.
    QImage image(10, 10, QImage::Format_RGB32);
    // Qt takes dots per metre: 11811 * 0.0254 is about 300 per inch, and 5906 about 150. The same
    // 300 pixels are therefore one inch across but two inches down.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(5906);
    EXPECT_EQ(PixelsToHiMetricX(&image, 300), 2540);
    EXPECT_EQ(PixelsToHiMetricY(&image, 300), 5080);
}

} // namespace

TEST(MapRects, ScaledWindowRectanglesRoundHalvesToEven)
{
    struct Case {
        TRect in;
        double xFactor, yFactor;
        TRect expected;
    };
    // The second case has its right side left of its left side. The sides are scaled one by one
    // and not swapped: 12.6 becomes 13 and -12.6 becomes -13.
    const Case cases[] = {
        {{1, 3, 5, 7}, 0.5, 0.5, {0, 2, 2, 4}}, // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
        {{10, 10, -10, 20}, 1.26, 2.0, {13, 20, -13, 40}},
        {{-5, -3, -1, 1}, 0.5, 0.5, {-2, -2, 0, 0}}, // -2.5 -> -2, -1.5 -> -2, -0.5 -> 0, 0.5 -> 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.Left);
        // Filled with 99 so that a side left unwritten by ScaleRect would show up in the
        // comparison.
        TRect out{99, 99, 99, 99};
        ScaleRect(c.in, out, c.xFactor, c.yFactor);
        EXPECT_EQ(out, c.expected);
    }
    const TDoubleRect r = MakeDoubleRect(1, 2, 3, 4);
    EXPECT_EQ(r.Left, 1);
    EXPECT_EQ(r.Top, 2);
    EXPECT_EQ(r.Right, 3);
    EXPECT_EQ(r.Bottom, 4);
}
