#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void expectNear(const QPointF& a, const QPointF& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}
} // namespace

TEST(MapView, PaperWidthFollowsPixelsDpiAndPaperUnit)
{
    Map m;
    m.SetSize(960, 480);
    EXPECT_NEAR(m.PaperWidth(), 25.4, 1e-9); // 10 inches in cm
    EXPECT_NEAR(m.PaperHeight(), 12.7, 1e-9);
    m.SetPaperUnit(unit::Millimeter);
    EXPECT_NEAR(m.PaperWidth(), 254.0, 1e-9);
    // The program's 1:500 scale: Zoom := PaperWidth(cm) * 5 with MapUnit m.
    m.SetPaperUnit(unit::Centimeter);
    m.SetZoom(m.PaperWidth() * 5);
    EXPECT_NEAR(m.Zoom() / m.PaperWidth(), 5.0, 1e-12);
    EXPECT_THROW(m.SetPaperUnit(21), MapEngineError);
}

TEST(MapView, ZoomKeepsCentreAndFollowsMapUnit)
{
    Map m;
    m.ZoomTo(2000, 100, 200);
    int changes = 0;
    QObject::connect(&m, &Map::MapViewChanged, [&] { ++changes; });
    m.SetZoom(500);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(m.CenterX(), 100);
    EXPECT_DOUBLE_EQ(m.CenterY(), 200);
    // The same view read in kilometres.
    m.SetMapUnit(unit::Kilometer);
    EXPECT_NEAR(m.Zoom(), 0.5, 1e-12);
    m.SetMapUnit(unit::Meter);
    EXPECT_NEAR(m.Zoom(), 500, 1e-9);
    EXPECT_THROW(m.SetZoom(0), MapEngineError);
    EXPECT_THROW(m.SetMapUnit(29), MapEngineError); // an area unit
    EXPECT_NEAR(m.Zoom(), 500, 1e-9);
}

TEST(MapView, ConvertCoordRoundTripsOnRotatedMap)
{
    Map m;
    m.SetSize(400, 300);
    m.ZoomTo(400, 1000, 2000); // 1 m per pixel
    expectNear(m.MapToScreen(Point(1000, 2000)), QPointF(200, 150));
    expectNear(m.MapToScreen(Point(1010, 2000)), QPointF(210, 150));
    expectNear(m.MapToScreen(Point(1000, 2010)), QPointF(200, 140)); // north is up

    m.SetRotation(90); // the map turned counter-clockwise: east points up
    expectNear(m.MapToScreen(Point(1010, 2000)), QPointF(200, 140));
    expectNear(m.MapToScreen(Point(1000, 2010)), QPointF(190, 150));
    for (const QPointF px : {QPointF(0, 0), QPointF(399, 17), QPointF(123.5, 299)}) {
        const Point p = m.ScreenToMap(px);
        expectNear(m.MapToScreen(p), px, 1e-7);
    }
    double mx = 0, my = 0;
    m.ConvertCoordToMap(200, 140, mx, my);
    EXPECT_NEAR(mx, 1010, 1e-9);
    EXPECT_NEAR(my, 2000, 1e-9);
}

TEST(MapView, PanMovesCentreInScreenDirections)
{
    Map m;
    m.SetSize(100, 100);
    m.ZoomTo(100, 0, 0); // 1 unit per pixel
    m.Pan(10, 5);        // east and north
    EXPECT_NEAR(m.CenterX(), 10, 1e-9);
    EXPECT_NEAR(m.CenterY(), 5, 1e-9);
    // A drag of (DX, DY) screen pixels followed by Pan(-DX, DY) keeps the grabbed point under the cursor.
    const QPointF grab(30, 40);
    const Point before = m.ScreenToMap(grab);
    const double DX = 7, DY = -12;
    m.Pan(-DX, DY);
    expectNear(m.MapToScreen(before), grab + QPointF(DX, DY), 1e-9);
    // Same on a rotated map.
    m.SetRotation(30);
    const Point b2 = m.ScreenToMap(grab);
    m.Pan(-DX, DY);
    expectNear(m.MapToScreen(b2), grab + QPointF(DX, DY), 1e-9);
}

TEST(MapView, BoundsFitsRectangleAtAspectRatio)
{
    Map m;
    m.SetSize(200, 100);
    m.SetBounds(Rectangle(0, 0, 100, 100)); // tall rectangle on a wide view
    EXPECT_NEAR(m.Zoom(), 200, 1e-9);
    EXPECT_NEAR(m.CenterX(), 50, 1e-9);
    EXPECT_NEAR(m.CenterY(), 50, 1e-9);
    const Rectangle visible = m.Bounds();
    EXPECT_NEAR(visible.XMin, -50, 1e-9);
    EXPECT_NEAR(visible.YMax, 100, 1e-9);
    m.SetBounds(Rectangle(0, 0, 400, 10)); // wide rectangle
    EXPECT_NEAR(m.Zoom(), 400, 1e-9);
    // A point only re-centres.
    m.SetBounds(Rectangle(7, 8, 7, 8));
    EXPECT_NEAR(m.Zoom(), 400, 1e-9);
    EXPECT_NEAR(m.CenterX(), 7, 1e-9);
    EXPECT_NEAR(m.CenterY(), 8, 1e-9);
    // Rotated by 90 degrees a tall rectangle lies across the view.
    m.SetRotation(90);
    m.SetBounds(Rectangle(0, 0, 10, 100));
    EXPECT_NEAR(m.Zoom(), 100, 1e-9);
}

TEST(MapView, NumericCoordSysScalesPlanUnitsAndPassesEarthNumbers)
{
    Map m;
    m.ZoomTo(1000, 5000, 7000);
    // Same units, other bounds (the per-vertex local system): numbers pass unchanged.
    m.SetNumericCoordSys(CoordSys::NonEarth(unit::Meter, Rectangle(4000, 6000, 24000, 26000)));
    EXPECT_DOUBLE_EQ(m.CenterX(), 5000);
    // Kilometres: numbers are scaled.
    m.SetNumericCoordSys(CoordSys::NonEarth(unit::Kilometer, Rectangle(-1e4, -1e4, 1e4, 1e4)));
    EXPECT_NEAR(m.CenterX(), 5, 1e-12);
    EXPECT_NEAR(m.CenterY(), 7, 1e-12);
    EXPECT_NEAR(m.NumericUnitsPerPixel(), 1.0 / 300, 1e-12);
    // Earth numbers against a plan display pass as they are (projected tables in plan windows);
    // projected metres against plan kilometres are scaled.
    m.SetNumericCoordSys(CoordSys::FromClause(QStringLiteral("CoordSys Earth Projection 1, 104")));
    EXPECT_NEAR(m.CenterX(), 5000, 1e-9);
    m.SetNumericCoordSys(CoordSys::FromClause(
        QStringLiteral("CoordSys Earth Projection 8, 1001, \"m\", 33, 0, 1, 6500000, 0")));
    EXPECT_NEAR(m.CenterY(), 7000, 1e-9);
}

TEST(MapView, DistanceInMapUnit)
{
    Map m;
    EXPECT_DOUBLE_EQ(m.Distance(0, 0, 3, 4), 5.0);
    m.SetMapUnit(unit::Centimeter);
    EXPECT_NEAR(m.Distance(0, 0, 3, 4), 500.0, 1e-9);
    // Geodesic in an earth numeric system: one degree along the equator on WGS 84.
    m.SetNumericCoordSys(CoordSys::FromClause(QStringLiteral("CoordSys Earth Projection 1, 104")));
    m.SetMapUnit(unit::Kilometer);
    EXPECT_NEAR(m.Distance(0, 0, 1, 0), 111.319, 0.001);
}

TEST(MapView, UpdateBracketsAndRefresh)
{
    Map m;
    int refreshes = 0;
    QObject::connect(&m, &Map::RefreshRequested, [&] { ++refreshes; });
    m.BeginUpdate();
    EXPECT_FALSE(m.AutoRedraw());
    EXPECT_EQ(m.RedrawInterval(), 5000);
    m.Refresh();
    EXPECT_EQ(refreshes, 0); // nothing repaints while AutoRedraw is off
    m.BeginUpdate();         // not counted
    m.EndUpdate();
    EXPECT_TRUE(m.AutoRedraw());
    EXPECT_EQ(m.RedrawInterval(), 50);
    EXPECT_EQ(refreshes, 1);
}
