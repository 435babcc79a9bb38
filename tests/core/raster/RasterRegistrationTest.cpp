#include "core/raster/RasterRegistration.h"
#include "core/geometry/MapRects.h"
#include "engine/Map.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

mxRastrPoint pt(double x, double y, int px, int py)
{
    mxRastrPoint p;
    p.X = x;
    p.Y = y;
    p.PixelX = px;
    p.PixelY = py;
    return p;
}

void expectCorner(const TMapPoint& p, double x, double y)
{
    EXPECT_NEAR(p.X, x, 1e-6);
    EXPECT_NEAR(p.Y, y, 1e-6);
}

// World point of pixel (u, v) of a 100 x 100 image turned by Angle about (cx, cy).
mxRastrPoint turned(int u, int v, double angle, double cx = 1050, double cy = 1950)
{
    const double a = angle * M_PI / 180.0;
    const double dx = u - 50.0, dy = 50.0 - v;
    return pt(cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a), u, v);
}

} // namespace

TEST(RasterRegistration, ThreeCornerPointsGiveTheImageFrameUpright)
{
    TMapRect c;
    ASSERT_EQ(RegisterRasterPoints({pt(0, 100, 0, 0), pt(100, 100, 100, 0), pt(0, 0, 0, 100)}, 100, 100, c),
              0);
    expectCorner(c.P[0], 0, 100);
    expectCorner(c.P[1], 0, 0);
    expectCorner(c.P[2], 100, 100);
    expectCorner(c.P[3], 100, 0);
    EXPECT_NEAR(RasterRotation(c), 0.0, 1e-9);
}

TEST(RasterRegistration, ScaledAndTurnedImagesKeepTheirShapeAndRotation)
{
    for (double angle : {0.0, 30.0, 90.0, 200.0, 330.0}) {
        SCOPED_TRACE(angle);
        TMapRect c;
        // Points off the corners and on different rows for the horizontal pair.
        ASSERT_EQ(RegisterRasterPoints({turned(10, 20, angle), turned(90, 30, angle), turned(20, 80, angle)},
                                       100, 100, c),
                  0);
        const mxRastrPoint tl = turned(0, 0, angle), bl = turned(0, 100, angle), tr = turned(100, 0, angle),
                           br = turned(100, 100, angle);
        expectCorner(c.P[0], tl.X, tl.Y);
        expectCorner(c.P[1], bl.X, bl.Y);
        expectCorner(c.P[2], tr.X, tr.Y);
        expectCorner(c.P[3], br.X, br.Y);
        EXPECT_NEAR(RasterRotation(c), angle, 1e-6);
    }
}

TEST(RasterRegistration, FailuresByPointLayout)
{
    TMapRect c;
    EXPECT_EQ(RegisterRasterPoints({pt(0, 0, 0, 0), pt(1, 1, 1, 1)}, 10, 10, c), 1);
    // All in one pixel column: no horizontal pair.
    EXPECT_EQ(RegisterRasterPoints({pt(0, 0, 5, 0), pt(0, 5, 5, 5), pt(0, 9, 5, 9)}, 10, 10, c), 2);
    // All in one pixel row: no vertical pair.
    EXPECT_EQ(RegisterRasterPoints({pt(0, 0, 0, 5), pt(5, 0, 5, 5), pt(9, 0, 9, 5)}, 10, 10, c), 3);
}

TEST(RasterRegistration, HorizontalPairIsTakenAmongNeighboursOnly)
{
    // Points on the top row of a 100 x 100 picture, one metre per pixel, except that A lies a metre off:
    // the scale taken from a pair with A is 99 m per 100 pixels. D below serves for the vertical pair.
    const mxRastrPoint A = pt(1, 100, 0, 0), B = pt(40, 100, 40, 0), C = pt(100, 100, 100, 0),
                       D = pt(100, 0, 100, 100);
    const struct {
        const char* Order;
        QList<mxRastrPoint> Points;
        double Left; // X of the left edge on the top row
    } cases[] = {
        // Neighbours A-B (40 columns) and B-C (60): B-C wins although A and C are 100 columns apart.
        {"A B C D", {A, B, C, D}, 0},
        // Neighbours A-C (100) and C-B (60): A-C, and the left edge lies at A.
        {"A C B D", {A, C, B, D}, 1},
        {"B A C D", {B, A, C, D}, 1},
        // D-B and B-C (60 each) and C-A (100): C-A, ordered by column so that A comes first.
        {"D B C A", {D, B, C, A}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Order);
        TMapRect corners;
        ASSERT_EQ(RegisterRasterPoints(c.Points, 100, 100, corners), 0);
        expectCorner(corners.P[0], c.Left, 100);
        expectCorner(corners.P[1], c.Left, 0);
        expectCorner(corners.P[2], 100, 100); // C sits on the right edge in every case
        expectCorner(corners.P[3], 100, 0);
    }
}

TEST(RasterRegistration, LevelChoiceByZoom)
{
    struct Case {
        double percent;
        int levels;
        int level;
    };
    const Case cases[] = {{10, 4, 4}, {30, 4, 3},   {60, 4, 2},   {95, 4, 1}, {100, 4, 1}, {250, 4, 1},
                          {0, 4, 4},  {12.5, 4, 4}, {12.6, 4, 3}, {50, 1, 1}, {40, 2, 1},  {20, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRasterLevel(c.percent, c.levels), c.level) << c.percent << "% of " << c.levels;
}

TEST(RasterRegistration, RotateMapRectTurnsCounterClockwiseBySign)
{
    TMapRect r, out;
    MakeMapRect(r, 0, 10, 10, 0);
    TMapPoint centre;
    SetMapPoint(centre, 5, 5);
    RotateMapRect(r, centre, true, out, 90);
    expectCorner(out.P[0], 0, 0); // (0,10) turned 90 degrees counter-clockwise about (5,5)
    RotateMapRect(r, centre, false, out, 90);
    expectCorner(out.P[0], 10, 10);
    RotateMapRect(r, centre, true, out, 0);
    expectCorner(out.P[3], 10, 0);
}

TEST(RasterRegistration, FrameToScreenAndBackOnATurnedMap)
{
    engine::Map map;
    map.SetSize(200, 100);
    map.ZoomTo(200, 1050, 1950);
    map.SetRotation(-30);
    TMapPoint centre;
    SetMapPoint(centre, 1050, 1950);
    // The window in the raster's unrotated frame is the upright 200 x 100 box round the centre.
    TMapRect screen, frame;
    MakeMapRect(screen, 0, 0, 200, 100);
    MapRectToScreen(screen, centre, map, frame, 1, 30);
    expectCorner(frame.P[0], 950, 2000);
    expectCorner(frame.P[3], 1150, 1900);
    TMapRect back;
    MapRectToScreen(frame, centre, map, back, 0, 30);
    expectCorner(back.P[0], 0, 0);
    expectCorner(back.P[3], 200, 100);
    MapRectToScreen(frame, centre, map, back, 7, 30);
    expectCorner(back.P[3], 0, 0);
}
