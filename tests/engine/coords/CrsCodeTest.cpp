// WMS reference-system codes as the engine reads them, checked against PROJ's own numbers for
// known points.
#include "engine/coords/CrsCode.h"

#include "engine/MapEngineError.h"

#include <gtest/gtest.h>

TEST(CrsCode, CodesKnownAndNot)
{
    // A code must match exactly: lower case, a missing number and trailing characters are all
    // refused. A number belongs to its own prefix, so 28406 is known under EPSG but not under CRS.
    const struct {
        const char* Code;
        bool Known;
    } cases[] = {
        {"EPSG:4326", true},  {"EPSG:28406", true}, {"EPSG:3857", true},      {"EPSG:900913", true},
        {"CRS:84", true},     {"epsg:4326", false}, {"EPSG:", false},         {"EPSG:4326x", false},
        {"CRS:28406", false}, {"EPSG:1", false},    {"+proj=longlat", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(engine::CrsCode::IsKnown(c.Code), c.Known);
    }
    try {
        engine::CrsCode code("EPSG:99999999");
        FAIL() << "an unknown code was read";
    } catch (const engine::MapEngineError& e) {
        EXPECT_EQ(e.text(), "Система координат не поддерживается: EPSG:99999999");
    }
}

TEST(CrsCode, PointsGoEastFirstAndBack)
{
    const engine::Point lonLat(35.68, 47.97);
    // Web Mercator, also under its old code.
    for (const char* code : {"EPSG:3857", "EPSG:900913"}) {
        SCOPED_TRACE(code);
        engine::CrsCode mercator(code);
        const engine::Point p = mercator.FromWgs84(lonLat);
        // The easting is the radius times the longitude in radians: 6378137 × 35.68 × π / 180 is
        // about 3971879. The northing is about 6.1 million, so swapped axes would fail both
        // checks.
        EXPECT_NEAR(p.X, 6378137.0 * 35.68 * M_PI / 180, 1e-6);
        EXPECT_GT(p.Y, 6.0e6);
        const engine::Point back = mercator.ToWgs84(p);
        EXPECT_NEAR(back.X, lonLat.X, 1e-9);
        EXPECT_NEAR(back.Y, lonLat.Y, 1e-9);
    }
    // Pulkovo 1942 Gauss-Krüger zone 6: easting with the zone prefix first.
    engine::CrsCode gk("EPSG:28406");
    const engine::Point p = gk.FromWgs84(lonLat);
    // Zone 6 has its central meridian at 33° E with a false easting of 6500000, so a point 2.68°
    // further east lands near 6.7 million. The northing, about 5.3 million, would fail the lower
    // bound if the axes were swapped.
    EXPECT_GT(p.X, 6.0e6);
    EXPECT_LT(p.X, 7.0e6);
    EXPECT_GT(p.Y, 5.3e6);
    // CRS:84 is longitude and latitude: the same numbers.
    engine::CrsCode crs84("CRS:84");
    const engine::Point q = crs84.FromWgs84(lonLat);
    EXPECT_NEAR(q.X, lonLat.X, 1e-12);
    EXPECT_NEAR(q.Y, lonLat.Y, 1e-12);
}

TEST(CrsCode, AMapSystemIsTheCodesOwnOrNot)
{
    const engine::CoordSys wgs84 = engine::CoordSys::FromClause("CoordSys Earth Projection 1, 104");
    const engine::CoordSys plan = engine::CoordSys::FromClause("CoordSys NonEarth Units \"m\"");
    EXPECT_TRUE(engine::CrsCode("EPSG:4326").SameAs(wgs84));
    EXPECT_TRUE(engine::CrsCode("CRS:84").SameAs(wgs84));
    EXPECT_FALSE(engine::CrsCode("EPSG:3857").SameAs(wgs84));
    EXPECT_FALSE(engine::CrsCode("EPSG:4326").SameAs(plan));
    // A map in Web Mercator: its corners go to degrees and come back.
    const engine::CoordSys mercatorMap =
        engine::CoordSys::FromClause("CoordSys Earth Projection 10, 157, \"m\", 0");
    engine::CrsCode geo("EPSG:4326");
    // One degree of longitude is about 111319.49 m here, so 3971955 gives about 35.681. The first
    // leg needs only a loose tolerance; the way back must restore the starting metres to a
    // micrometre.
    const engine::Point p = geo.FromSystem(mercatorMap, engine::Point(3971955.0, 6100000.0));
    EXPECT_NEAR(p.X, 35.68, 0.01);
    const engine::Point back = geo.ToSystem(mercatorMap, p);
    EXPECT_NEAR(back.X, 3971955.0, 1e-6);
    EXPECT_NEAR(back.Y, 6100000.0, 1e-6);
}
