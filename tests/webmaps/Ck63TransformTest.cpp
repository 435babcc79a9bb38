// The SK-63 <-> WGS84 routines: the worked point of the program's formulas to the last printed digit,
// the round trip, the pure ellipsoid terms with zero parameters, and a cross-check against PROJ's
// own pipeline of the same transformation over a grid of zone 5.
#include "webmaps/ck63/Ck63Transform.h"
#include "core/base/Strings.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const TCk63Params Defaults;
const TCk63Params Zero{0, 0, 0, 0, 0, 0, 0};
constexpr double North = 5306079.19455946;
constexpr double East = 5313463.82814775;

} // namespace

TEST(Ck63Transform, TheWorkedPointGivesTheProgramsDigits)
{
    const struct {
        const char* Name;
        TCk63Params Params;
        double North, East;
        const char *Lat, *Lon;
    } cases[] = {
        // Values of an independent implementation of the same formulas.
        {"defaults", Defaults, North, East, "47.9707126963226", "35.6787519870388"},
        // The ellipsoid terms still act on the latitude; the longitude correction is exactly 0.
        {"zero parameters", Zero, North, East, "47.9708139613337", "35.6795508395647"},
        // On the central meridian of zone 5 without a shift: exactly 3·5 + 20.5.
        {"central meridian", Zero, North, 5300057, "47.9709542954577", "35.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCk63Pair geo = Sk63ToWgs84(c.Params, 5, c.North, c.East);
        EXPECT_EQ(FloatToStrGeneral(geo.First), QString::fromLatin1(c.Lat));
        EXPECT_EQ(FloatToStrGeneral(geo.Second), QString::fromLatin1(c.Lon));
    }
    EXPECT_EQ(Sk63ToWgs84(Zero, 5, North, 5300057).Second, 35.5);
    EXPECT_EQ(DeltaLonSeconds(Zero, 47.97, 35.68, 0), 0.0);
    EXPECT_NEAR(Sk63ToWgs84(Defaults, 5, North, East).First, 47.970713, 5e-7);
    EXPECT_NEAR(Sk63ToWgs84(Defaults, 5, North, East).Second, 35.678752, 5e-7);
}

TEST(Ck63Transform, BackToSk63ReturnsWithinAMillimetre)
{
    const TCk63Pair geo = Sk63ToWgs84(Defaults, 5, North, East);
    const TCk63Pair back = Wgs84ToSk63(Defaults, 5, geo.First, geo.Second);
    EXPECT_EQ(FloatToStrGeneral(back.First), QStringLiteral("5306079.19544914"));
    EXPECT_EQ(FloatToStrGeneral(back.Second), QStringLiteral("5313463.82881542"));
    EXPECT_LT(std::abs(back.First - North), 0.001);
    EXPECT_LT(std::abs(back.Second - East), 0.001);
}

TEST(Ck63Transform, TheZoneIsTheCallersNotTheEastingsMillions)
{
    // Taken in zone 4, an easting of the fives lies 1013406 m east of zone 4's meridian (false
    // easting 4300057), as the same offset would in zone 5 three degrees further east.
    const TCk63Pair inZone4 = Sk63ToWgs84(Zero, 4, North, East);
    const TCk63Pair sameOffsetInZone5 = Sk63ToWgs84(Zero, 5, North, East + 1000000);
    EXPECT_NEAR(inZone4.First, sameOffsetInZone5.First, 1e-12);
    EXPECT_NEAR(inZone4.Second, sameOffsetInZone5.Second - 3, 1e-9);
    // A zone 0 (a zone text without a digit) has its meridian at 20.5 degrees.
    EXPECT_DOUBLE_EQ(Sk63ToWgs84(Zero, 0, North, 300057).Second, 20.5);
}

TEST(Ck63Transform, AgreesWithProjsPipelineWithinAMillimetre)
{
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pipeline = proj_create(
        ctx, "+proj=pipeline +step +inv +proj=tmerc +lat_0=0 +lon_0=35.5 +k=1 +x_0=5300057 +y_0=-9209.69 "
             "+ellps=krass +step +proj=cart +ellps=krass +step +proj=helmert +x=-10 +y=-92 +z=-76.3 "
             "+rx=-0.22 +ry=-0.4 +rz=-0.9 +s=0 +convention=coordinate_frame +step +inv +proj=cart "
             "+ellps=WGS84");
    ASSERT_NE(pipeline, nullptr);
    // Metres on the WGS84 ellipsoid per degree, near enough for a millimetre test.
    const double metresPerDegreeLat = 111200;
    double worst = 0;
    for (double east = 5150057; east <= 5450057; east += 15000) {
        for (double north = 4900000; north <= 5750000; north += 42500) {
            const TCk63Pair ours = Sk63ToWgs84(Defaults, 5, north, east);
            PJ_COORD c = proj_coord(east, north, 0, 0);
            c = proj_trans(pipeline, PJ_FWD, c);
            const double lat = proj_todeg(c.lpz.phi), lon = proj_todeg(c.lpz.lam);
            const double dNorth = (ours.First - lat) * metresPerDegreeLat;
            const double dEast = (ours.Second - lon) * metresPerDegreeLat * std::cos(lat * M_PI / 180);
            worst = std::max(worst, std::hypot(dNorth, dEast));
        }
    }
    proj_destroy(pipeline);
    proj_context_destroy(ctx);
    EXPECT_LT(worst, 0.001) << "worst difference " << worst << " m";
}

TEST(Ck63Transform, VertexListToScriptWrapsEveryEntry)
{
    EXPECT_EQ(VertexListToScript(QStringLiteral("[1,2],[3,4]")),
              QStringLiteral("new google.maps.LatLng(1,2),new google.maps.LatLng(3,4)"));
    EXPECT_EQ(VertexListToScript(QString()), QString());
}
