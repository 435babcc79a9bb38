/*
 * Checks the shape builders by the geometry they return: point counts, distances from the centre,
 * extents and areas worked out independently. Circles and ellipses are polygons with a given
 * number of sides, so the expected areas are those of the inscribed polygon, not of the true
 * curve. Unusable input to the curve builders, such as a zero radius or coincident arc ends, must
 * end in MapEngineError.
 */
#include "engine/coords/Units.h"
#include "engine/geometry/Shapes.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/GeometryOps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(ShapesTest, PointsAreKeptVerbatim)
{
    // Runs out along a line and straight back with a repeated point, so it encloses nothing, yet
    // it must come back neither thinned out nor repaired.
    const PointList degenerate{Point(1, 1), Point(2, 2), Point(2, 2), Point(1, 1)};
    const GeometryData r = Shapes::CreateRegion(degenerate);
    EXPECT_EQ(r.Type, FeatureType::Region);
    ASSERT_EQ(r.Parts.size(), 1);
    EXPECT_EQ(r.Parts[0], degenerate);
    const PointList open{Point(0, 0), Point(1, 0), Point(1, 1)};
    EXPECT_EQ(Shapes::CreateRegion(open).Parts[0], open); // not closed here
    const GeometryData l = Shapes::CreateLine({Point(5, 5), Point(5, 5)});
    EXPECT_EQ(l.Type, FeatureType::Polyline);
    EXPECT_EQ(l.Parts[0].size(), 2);
    const GeometryData s = Shapes::CreateSymbol(Point(1.25, 2));
    EXPECT_EQ(s.Type, FeatureType::Symbol);
    EXPECT_EQ(s.Anchor, Point(1.25, 2));
}

TEST(ShapesTest, CircularRegionStoresResolutionPlusOnePoints)
{
    for (int resolution : {3, 32, 100, 999}) {
        const GeometryData c = Shapes::CreateCircularRegion(Point(10, 20), 5, resolution);
        ASSERT_EQ(c.Parts.size(), 1);
        const PointList& p = c.Parts[0];
        ASSERT_EQ(p.size(), resolution + 1) << resolution;
        EXPECT_EQ(p.first(), p.last());
        EXPECT_EQ(p.first(), Point(15, 20));
        for (const Point& q : p)
            EXPECT_NEAR(std::hypot(q.X - 10, q.Y - 20), 5, 1e-9);
        // Counter-clockwise: the second point is above the first.
        EXPECT_GT(p[1].Y, 20);
    }
    // The program sets point 1 := the last point; the ring stays closed and intact.
    GeometryData c = Shapes::CreateCircularRegion(Point(0, 0), 1, 32);
    c.Parts[0][0] = c.Parts[0].last();
    // The polygon splits into 32 triangles from the centre, each of area 0.5 * sin(2 * pi / 32),
    // about 3.1214 together and so a little under pi.
    EXPECT_NEAR(GeometryOps::PlanarArea(c), 32 * 0.5 * std::sin(2 * M_PI / 32), 1e-12);
    EXPECT_THROW(Shapes::CreateCircularRegion(Point(0, 0), 0, 32), MapEngineError);
    // Three sides, tried above, are accepted; two would enclose no area.
    EXPECT_THROW(Shapes::CreateCircularRegion(Point(0, 0), 1, 2), MapEngineError);
}

TEST(ShapesTest, EllipseOfEllipseToolHasSemiAxesAlongXAndY)
{
    // The ellipse tool: P1 = (100, 50), P2 = (103, 52): DX = 3, DY = 2; rectangle
    // (X1 - DY, Y1 - DX)-(X1 + DY, Y1 + DX) rotated by 90 degrees.
    const double x1 = 100, y1 = 50, dx = 3, dy = 2;
    // Before the turn the box is 4 wide (98 to 102) and 6 high (47 to 53); turned by 90 degrees
    // the ellipse spans 97 to 103 in x and 48 to 52 in y.
    const GeometryData e =
        Shapes::CreateEllipticalRegion(Rectangle(x1 - dy, y1 - dx, x1 + dy, y1 + dx), 90.0, 32);
    const PointList& p = e.Parts[0];
    ASSERT_EQ(p.size(), 33);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Point& q : p) {
        minX = std::min(minX, q.X);
        maxX = std::max(maxX, q.X);
        minY = std::min(minY, q.Y);
        maxY = std::max(maxY, q.Y);
    }
    // The extremes reach the full semi-axes because 32 is divisible by four, which lets a corner
    // fall on each axis end.
    EXPECT_NEAR(maxX - x1, dx, 1e-9);
    EXPECT_NEAR(x1 - minX, dx, 1e-9);
    EXPECT_NEAR(maxY - y1, dy, 1e-9);
    EXPECT_NEAR(y1 - minY, dy, 1e-9);
    // This is the 32-sided polygon of the unit circle stretched by 3 and 2, so its area is six
    // times as large, about 18.73.
    EXPECT_NEAR(GeometryOps::PlanarArea(e), 16 * dx * dy * std::sin(2 * M_PI / 32), 1e-9);
    EXPECT_THROW(Shapes::CreateEllipticalRegion(Rectangle(0, 0, 0, 5), 0, 32), MapEngineError);
}

TEST(ShapesTest, ArcRunsThroughBothPoints)
{
    struct Case {
        Point p1, p2;
        double angle;
    } cases[] = {{Point(0, 0), Point(10, 0), 90},
                 {Point(0, 0), Point(10, 0), -90},
                 {Point(1, 1), Point(1, 5), 270},
                 {Point(0, 0), Point(3, 4), 1},
                 {Point(0, 0), Point(3, 4), 359}};
    for (const Case& c : cases) {
        const GeometryData a = Shapes::CreateArc(c.p1, c.p2, c.angle, 32);
        ASSERT_EQ(a.Type, FeatureType::Polyline);
        EXPECT_EQ(a.Parts[0].first(), c.p1);
        EXPECT_EQ(a.Parts[0].last(), c.p2);
        EXPECT_GE(a.Parts[0].size(), 2);
    }
    // A quarter circle over a chord of 10 bulges to the right of the chord for a
    // counter-clockwise sweep from (0,0) to (10,0): below the x axis.
    const GeometryData q = Shapes::CreateArc(Point(0, 0), Point(10, 0), 90, 32);
    // The radius is 10 / sqrt(2), about 7.07, around the centre (5, 5), so the arc's lowest point
    // is near y = -2.07 and the middle point lies close to it.
    EXPECT_LT(q.Parts[0][q.Parts[0].size() / 2].Y, 0);
    EXPECT_THROW(Shapes::CreateArc(Point(1, 1), Point(1, 1), 90, 32), MapEngineError);
    EXPECT_THROW(Shapes::CreateArc(Point(0, 0), Point(1, 1), 0, 32), MapEngineError);
}

TEST(ShapesTest, TextHeightFollowsTheScale)
{
    // 1:500 with a centimetre paper unit: 5 m of map per cm of paper; 10 pt = 0.35278 cm.
    const double paperWidth = 20;
    // 100 map units across 20 paper units give the factor 5, so the expected height is about
    // 1.764.
    const double h = TextHeightOnMap(10, 5 * paperWidth, paperWidth, 6);
    EXPECT_NEAR(h, 10 * 2.54 / 72 * 5, 1e-9);
    // Twice the zoom, twice the height.
    EXPECT_NEAR(TextHeightOnMap(10, 10 * paperWidth, paperWidth, 6), 2 * h, 1e-9);
    const GeometryData t = Shapes::CreateText(Point(1, 2), QStringLiteral("Участок 1"), 5, h);
    EXPECT_EQ(t.Type, FeatureType::Text);
    EXPECT_EQ(t.Caption, QStringLiteral("Участок 1"));
    EXPECT_EQ(t.TextPosition, 5);
    EXPECT_DOUBLE_EQ(t.TextHeight, h);
    // The scale is map width divided by paper width, so a paper width of zero must be refused.
    EXPECT_THROW(TextHeightOnMap(10, 100, 0, 6), MapEngineError);
    EXPECT_THROW(Shapes::CreateText(Point(0, 0), QStringLiteral("x"), 9, 1), MapEngineError);
}
