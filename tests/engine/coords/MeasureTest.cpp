#include "engine/coords/Measure.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/geometry/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

PointList square(double x0, double y0, double size)
{
    return {Point(x0, y0), Point(x0 + size, y0), Point(x0 + size, y0 + size), Point(x0, y0 + size),
            Point(x0, y0)};
}

CoordSys planMetres()
{
    return CoordSys::NonEarth(7, Rectangle(-1e7, -1e7, 1e7, 1e7));
}

} // namespace

TEST(MeasureTest, HundredMetreSquareInPlanMetres)
{
    const CoordSys cs = planMetres();
    const GeometryData sq = Shapes::CreateRegion(square(0, 0, 100));
    struct Case {
        const char* name;
        double value, expected;
    } cases[] = {
        {"area sq m (21)", Measure::Area(sq, cs, 21), 10000},
        {"area hectare (29)", Measure::Area(sq, cs, 29), 1},
        {"area sq km (15)", Measure::Area(sq, cs, 15), 0.01},
        {"area acre (28)", Measure::Area(sq, cs, 28), 10000 / 4046.8564224},
        {"perimeter m (7)", Measure::Perimeter(sq, cs, 7), 400},
        {"perimeter km (1)", Measure::Perimeter(sq, cs, 1), 0.4},
        {"length of region = all rings", Measure::Length(sq, cs, 7), 400},
        {"distance 3-4-5", Measure::Distance(0, 0, 3, 4, cs, 7), 5},
        {"distance in cm", Measure::Distance(0, 0, 3, 4, cs, 6), 500},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-9 * std::max(1.0, c.expected)) << c.name;
}

TEST(MeasureTest, PlanSystemInOtherUnitsIsScaled)
{
    // Coordinates in kilometres: the same square is 100 km wide.
    const CoordSys km = CoordSys::NonEarth(1, Rectangle(-1e4, -1e4, 1e4, 1e4));
    const GeometryData sq = Shapes::CreateRegion(square(0, 0, 100));
    EXPECT_NEAR(Measure::Area(sq, km, 15), 10000, 1e-6);
    EXPECT_NEAR(Measure::Perimeter(sq, km, 7), 400000, 1e-6);
    EXPECT_NEAR(Measure::Distance(0, 0, 3, 4, km, 7), 5000, 1e-9);
}

TEST(MeasureTest, EvenOddRingsPerimeterAndLength)
{
    const CoordSys cs = planMetres();
    const GeometryData donut = Shapes::CreateRegion(QList<PointList>{square(0, 0, 10), square(2, 2, 2)});
    EXPECT_NEAR(Measure::Area(donut, cs, 21), 96, 1e-9);
    EXPECT_NEAR(Measure::Perimeter(donut, cs, 7), 48, 1e-9);
    // A ring stored without its closing point still has all four sides.
    PointList open = square(0, 0, 10);
    open.removeLast();
    EXPECT_NEAR(Measure::Perimeter(Shapes::CreateRegion(open), cs, 7), 40, 1e-9);
    // A polyline keeps its points as they are: no closing side.
    EXPECT_NEAR(Measure::Length(Shapes::CreateLine(open), cs, 7), 30, 1e-9);
    GeometryData twoParts = Shapes::CreateLine({Point(0, 0), Point(3, 4)});
    twoParts.Parts.append({Point(10, 10), Point(10, 12)});
    EXPECT_NEAR(Measure::Length(twoParts, cs, 7), 7, 1e-9);
    // Non-regions have no area or perimeter; symbols no length.
    EXPECT_EQ(Measure::Area(twoParts, cs, 21), 0.0);
    EXPECT_EQ(Measure::Perimeter(twoParts, cs, 7), 0.0);
    EXPECT_EQ(Measure::Length(Shapes::CreateSymbol(Point(1, 1)), cs, 7), 0.0);
    // Degenerate regions measure 0 without failing.
    EXPECT_EQ(Measure::Area(Shapes::CreateRegion({Point(1, 1), Point(1, 1), Point(1, 1)}), cs, 21), 0.0);
    // A triangle without its closing point still has its area.
    EXPECT_NEAR(Measure::Area(Shapes::CreateRegion({Point(0, 0), Point(4, 0), Point(0, 3)}), cs, 21), 6,
                1e-12);
}

TEST(MeasureTest, WrongUnitKindThrows)
{
    const CoordSys cs = planMetres();
    const GeometryData sq = Shapes::CreateRegion(square(0, 0, 100));
    EXPECT_THROW(Measure::Area(sq, cs, 7), MapEngineError);
    EXPECT_THROW(Measure::Perimeter(sq, cs, 21), MapEngineError);
    EXPECT_THROW(Measure::Distance(0, 0, 1, 1, cs, 99), MapEngineError);
    EXPECT_EQ(Measure::AreaUnitOf(7), 21);
    EXPECT_EQ(Measure::AreaUnitOf(30), 33);
    EXPECT_EQ(Measure::AreaUnitOf(13), -1);
}

TEST(MeasureTest, EarthSystemsMeasureOnTheEllipsoid)
{
    const CoordSys lonlat = CoordSys::FromClause(QStringLiteral("CoordSys Earth Projection 1, 104"));
    // One degree along the equator of WGS 84: a * pi / 180.
    EXPECT_NEAR(Measure::Distance(0, 0, 1, 0, lonlat, 7), 6378137.0 * M_PI / 180.0, 1e-6);
    // One degree of meridian from the equator (known value 110574.3886 m).
    EXPECT_NEAR(Measure::Distance(0, 0, 0, 1, lonlat, 1), 110.5743886, 1e-6);
    // A one-degree cell at the equator: about 12308.8 sq km; holes subtract.
    const GeometryData cell = Shapes::CreateRegion(square(0, 0, 1));
    const double cellArea = Measure::Area(cell, lonlat, 15);
    EXPECT_NEAR(cellArea, 12308.78, 0.1);
    GeometryData holed = Shapes::CreateRegion(QList<PointList>{square(0, 0, 1), square(0.25, 0.25, 0.5)});
    EXPECT_NEAR(Measure::Area(holed, lonlat, 15), cellArea * 0.75, 2.0);

    // Transverse Mercator on WGS 84 with scale 0.9996: a 100 m grid square near the central
    // meridian is 100 / 0.9996 m on the ground each way.
    const CoordSys tm = CoordSys::FromClause(
        QStringLiteral("CoordSys Earth Projection 8, 104, \"m\", 27, 0, 0.9996, 500000, 0"));
    const GeometryData grid = Shapes::CreateRegion(square(500000, 5500000, 100));
    EXPECT_NEAR(Measure::Area(grid, tm, 21), 10000 / (0.9996 * 0.9996), 0.5);
    EXPECT_NEAR(Measure::Perimeter(grid, tm, 7), 400 / 0.9996, 0.02);
    EXPECT_NEAR(Measure::Distance(500000, 5500000, 500003, 5500004, tm, 7), 5 / 0.9996, 1e-3);

    // Another zone of the same projection: the transformation of one system is never reused
    // for another.
    const CoordSys tm2 = CoordSys::FromClause(
        QStringLiteral("CoordSys Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0"));
    const double inZone = Measure::Distance(500000, 5500000, 500003, 5500004, tm2, 7);
    EXPECT_NEAR(inZone, 5 / 0.9996, 1e-3);
    // Far from the central meridian the grid scale grows: 300 km east the same grid step is
    // shorter on the ground.
    const double east = Measure::Distance(800000, 5500000, 800003, 5500004, tm, 7);
    EXPECT_LT(east, 5 / 0.9996 - 1e-3);
    EXPECT_NEAR(Measure::Distance(800000, 5500000, 800003, 5500004, tm2, 7), east, 1e-9);
    // A plan system in between measures in the plane again.
    EXPECT_NEAR(Measure::Distance(500000, 5500000, 500003, 5500004, planMetres(), 7), 5, 1e-12);
}
