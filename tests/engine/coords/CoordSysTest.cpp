/*
 * Checks a map coordinate system by taking it from clause text to its members and back to text,
 * then out to GDAL spatial references and a MapInfo table on disk. Most tests start at
 * CoordSys::FromClause and judge the result by its getters, by equality or by the text that
 * Clause() writes. ToSpatialReference and FromSpatialReference carry a system to GDAL and back,
 * and transformed points show that the numbers still mean the same place. Bounds belong to the
 * clause but not to a spatial reference, so comparisons after that trip must not count on them.
 * Refused input is expected as a MapEngineError.
 */
#include "engine/coords/CoordSys.h"
#include "engine/MapEngineError.h"

#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace beside QString and not in the unnamed namespace below. Failed comparisons then print
// the text itself.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// Datum 9999 announces a custom datum written out in place: ellipsoid 3, three shifts, three
// rotations, the scale and the prime meridian. The unit and the projection's own five numbers
// follow.
constexpr const char* kUcs2000Zone7 =
    "Earth Projection 8, 9999, 3, 25, -141, -78.5, 0, -0.35, -0.736, 0, 0, \"m\", 21, 0, 1, 7500000, 0";

// The transformation keeps its own copies of both systems, so the local target may go out of scope
// on return. The result is null when GDAL finds no way between the systems, so callers must test
// it.
std::unique_ptr<OGRCoordinateTransformation> transformToWgs84(const OGRSpatialReference& from)
{
    OGRSpatialReference wgs;
    wgs.SetWellKnownGeogCS("WGS84");
    // Without this GDAL 3 follows the authority's axis order and returns latitude in x. The
    // callers compare x with longitude and y with latitude.
    wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return std::unique_ptr<OGRCoordinateTransformation>(OGRCreateCoordinateTransformation(&from, &wgs));
}

} // namespace

TEST(CoordSys, DefaultIsPlanMetresWithTenThousandKilometreBounds)
{
    CoordSys cs;
    EXPECT_EQ(cs.Type(), 0);
    EXPECT_EQ(cs.Units(), 7);
    EXPECT_FALSE(cs.IsEarth());
    EXPECT_EQ(cs.Bounds(), Rectangle(-1e7, -1e7, 1e7, 1e7));
    // Large bounds are written out in full, 10000000 and not 1e+07.
    EXPECT_EQ(cs.Clause(),
              QStringLiteral("NonEarth Units \"m\" Bounds (-10000000, -10000000) (10000000, 10000000)"));
    double a = 0, rf = 0;
    // A plan system has no datum and so no ellipsoid; the axes count only when the call returns
    // true.
    EXPECT_FALSE(cs.Ellipsoid(a, rf));
}

// Clauses read and written back as they stand, member for member.
TEST(CoordSys, ClauseRoundTripsExactly)
{
    // Each text is already in the exact form Clause() writes, spacing and omitted parts included.
    // A new entry in another accepted spelling would parse but fail the text comparison.
    const char* clauses[] = {
        "NonEarth Units \"m\" Bounds (-100.25, -200) (100, 200.125)",
        "NonEarth Units \"survey ft\" Bounds (0, 0) (1000, 1000)",
        "Earth Projection 1, 104",
        "Earth Projection 1, 1001",
        "Earth Projection 8, 1001, \"m\", 27, 0, 1, 5500000, 0",
        "Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0 Bounds (-4500000, -10000000) (5500000, "
        "10000000)",
        kUcs2000Zone7,
        "Earth Projection 8, 9999, 3, 24, -123, -94, 0.02, -0.25, -0.13, 1.1, 0, \"m\", 21, 0, 1, 4500000, 0",
        "Earth Projection 3, 104, \"km\", 30, 45, 40, 50, 1000.5, -0.125",
        "Earth Projection 10, 157, \"m\", 0",
        "Earth Projection 7, 104, \"m\", 10, 46, 30.5, 0.9999, 100, 200",
        "Earth Projection 29, 104, \"m\", 10, 50, 90",
        "NonEarth Units \"m\" Affine Units \"m\", 1, 0.5, 10, -0.5, 1, 20 Bounds (0, 0) (10, 10)",
    };
    for (const char* text : clauses) {
        SCOPED_TRACE(text);
        const CoordSys cs = CoordSys::FromClause(QString::fromUtf8(text));
        EXPECT_EQ(cs.Clause(), QString::fromUtf8(text));
        EXPECT_EQ(CoordSys::FromClause(cs.Clause()), cs);
        // The leading word CoordSys is optional on reading, and Clause() leaves it out.
        EXPECT_EQ(CoordSys::FromClause(QStringLiteral("CoordSys ") + cs.Clause()), cs);
    }
}

TEST(CoordSys, MembersReadBackAsParsed)
{
    // For this type the numbers after the unit are origin longitude 30, origin latitude 45, the
    // standard parallels 40 and 50, then the false easting and northing.
    const CoordSys cs = CoordSys::FromClause(
        "CoordSys Earth Projection 3, 104, \"km\", 30, 45, 40, 50, 1000.5, -0.125 Bounds (1, 2) (3, 4)");
    EXPECT_EQ(cs.Type(), 3);
    EXPECT_EQ(cs.Units(), 1);
    EXPECT_EQ(cs.OriginLongitude(), 30);
    EXPECT_EQ(cs.OriginLatitude(), 45);
    EXPECT_EQ(cs.StandardParallelOne(), 40);
    EXPECT_EQ(cs.StandardParallelTwo(), 50);
    EXPECT_EQ(cs.FalseEasting(), 1000.5);
    EXPECT_EQ(cs.FalseNorthing(), -0.125);
    EXPECT_EQ(cs.Azimuth(), 0); // not read by the type: omitted
    EXPECT_EQ(cs.ScaleFactor(), 0);
    EXPECT_TRUE(cs.HasBounds());
    EXPECT_EQ(cs.Bounds(), Rectangle(1, 2, 3, 4));
    EXPECT_EQ(cs.GetDatum().Number(), 104);
    EXPECT_EQ(cs.GetDatum().Ellipsoid(), 28);

    // Projection 1 accepts the unit "degree" but drops it when writing, so the text that comes
    // back is shorter than the text read.
    EXPECT_EQ(CoordSys::FromClause("CoordSys Earth Projection 1, 104, \"degree\" Bounds (-10, -20) (30, 40)")
                  .Clause(),
              QStringLiteral("Earth Projection 1, 104 Bounds (-10, -20) (30, 40)"));
    // Degrees are implied for this type, and a length unit is an error, not something to ignore.
    EXPECT_THROW(CoordSys::FromClause("Earth Projection 1, 104, \"m\""), MapEngineError);

    const CoordSys custom = CoordSys::FromClause(QString::fromUtf8(kUcs2000Zone7));
    const Datum d = custom.GetDatum();
    // A custom datum reports number 0, not the 9999 of its clause. Code that writes the clause has
    // to turn it back into 9999.
    EXPECT_EQ(d.Number(), 0);
    EXPECT_EQ(d.Ellipsoid(), 3);
    EXPECT_EQ(d.ShiftX(), 25);
    EXPECT_EQ(d.ShiftY(), -141);
    EXPECT_EQ(d.ShiftZ(), -78.5);
    EXPECT_EQ(d.RotateY(), -0.35);
    EXPECT_EQ(d.RotateZ(), -0.736);
    double a = 0, rf = 0;
    ASSERT_TRUE(custom.Ellipsoid(a, rf));
    // The clause names only ellipsoid 3; the semi-major axis in metres and the inverse flattening
    // are looked up from that number.
    EXPECT_EQ(a, 6378245.0);
    EXPECT_EQ(rf, 298.3);
}

TEST(CoordSys, MarkedTypesReadAffineAndBoundsAfterTheProjection)
{
    // The thousands of the type number are marks: 3008 is type 8 with 3000 added, meaning that
    // both an affine and bounds follow. After the five projection numbers come six coefficients
    // and their unit, then the four bounds.
    const CoordSys both = CoordSys::FromClause(
        "Earth Projection 3008, 104, \"m\", 33, 0, 0.9996, 500000, 0, 1, 0, 5, 0, 1, 6, \"m\", "
        "-1000, -2000, 1000, 2000");
    EXPECT_EQ(both.Type(), 8);
    ASSERT_TRUE(both.HasAffine());
    // The unit comes last in this list but first in the constructor, where "m" is 7.
    EXPECT_EQ(both.Affine(), AffineTransform(7, 1, 0, 5, 0, 1, 6));
    EXPECT_EQ(both.Bounds(), Rectangle(-1000, -2000, 1000, 2000));
    // A mark of 2000 announces bounds alone, so the four numbers after the projection must not be
    // taken for coefficients.
    const CoordSys boundsOnly =
        CoordSys::FromClause("Earth Projection 2008, 104, \"m\", 33, 0, 0.9996, 500000, 0, -1, -2, 1, 2");
    EXPECT_FALSE(boundsOnly.HasAffine());
    EXPECT_EQ(boundsOnly.Bounds(), Rectangle(-1, -2, 1, 2));
    // A mark of 1000 announces an affine alone. Its unit is given here as the number 7, where the
    // first clause has the name "m".
    const CoordSys affineOnly = CoordSys::FromClause(
        "Earth Projection 1008, 104, \"m\", 33, 0, 0.9996, 500000, 0, 2, 0, 0, 0, 2, 0, 7");
    EXPECT_TRUE(affineOnly.HasAffine());
    EXPECT_FALSE(affineOnly.HasBounds());
}

// Bounds and parameters as files written elsewhere hold them: GDAL's own test table small_ntf.mif
// writes "- 106367759.649", a sign apart from its digits. A sign without digits stays refused.
TEST(CoordSys, ASignApartFromItsDigitsReadsAsTheSignedNumber)
{
    const char* ntf = "CoordSys Earth Projection 3, 1002, \"m\", 0, 46.8, 45.898918964419, 47.696014502038, "
                      "600000, %1 Bounds %2";
    const auto clause = [&](const char* northing, const char* bounds) {
        // Both markers are filled in a single call, so text put in for the first is never searched
        // for the second.
        return QString::fromUtf8(ntf).arg(QString::fromUtf8(northing), QString::fromUtf8(bounds));
    };
    // The gap may be several spaces or a tab, and a plus sign is treated alike. "(- .5, -2.5e3)"
    // must give -0.5 and -2500, so the sign also has to join a fraction without a leading zero.
    const struct {
        const char* Northing;
        const char* Bounds;
        Rectangle Expected;
        double ExpectedNorthing;
    } cases[] = {
        {"2200000", "(-113967455.417, - 106367759.649) (115167455.417, 122767151.185)",
         Rectangle(-113967455.417, -106367759.649, 115167455.417, 122767151.185), 2200000},
        {"2200000", "(-113967455.417, -106367759.649) (115167455.417, 122767151.185)",
         Rectangle(-113967455.417, -106367759.649, 115167455.417, 122767151.185), 2200000},
        {"2200000", "(- 1, -  2) (3, 4)", Rectangle(-1, -2, 3, 4), 2200000},
        {"2200000", "(-\t1, - 2) (+ 3, +4)", Rectangle(-1, -2, 3, 4), 2200000},
        {"2200000", "(- .5, -2.5e3) (- 0.25, 4)", Rectangle(-0.5, -2500, -0.25, 4), 2200000},
        {"2200000", "(-1,- 2) (3,4)", Rectangle(-1, -2, 3, 4), 2200000},
        {"- 2200000", "(-1, -2) (3, 4)", Rectangle(-1, -2, 3, 4), -2200000},
        {"+ 2200000.5", "(-1, -2) (3, 4)", Rectangle(-1, -2, 3, 4), 2200000.5},
    };
    for (const auto& c : cases) {
        const QString text = clause(c.Northing, c.Bounds);
        SCOPED_TRACE(text.toStdString());
        CoordSys cs;
        // The system is declared beforehand because the macro wraps its statement in a block of
        // its own; a variable declared inside would be gone by the next check.
        ASSERT_NO_THROW(cs = CoordSys::FromClause(text));
        EXPECT_EQ(cs.Type(), 3);
        EXPECT_EQ(cs.Bounds(), c.Expected);
        EXPECT_EQ(cs.FalseNorthing(), c.ExpectedNorthing);
        // Written back in the usual form, read back the same.
        EXPECT_EQ(CoordSys::FromClause(cs.Clause()), cs);
    }
    // Two signs in a row and a sign after the number are refused too. The northing is a good one,
    // so only the bounds can cause the error.
    const char* refused[] = {
        "(-, -2) (3, 4)",    "(- , -2) (3, 4)",   "(-1, - -2) (3, 4)",  "(-1, - ) (3, 4)",
        "(-1, -2) (3, - x)", "(-1, -2) (3, 4 -)", "(-1, -2) (3, +- 4)",
    };
    for (const char* bounds : refused) {
        const QString text = clause("2200000", bounds);
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(CoordSys::FromClause(text), MapEngineError);
    }
}

TEST(CoordSys, BadClausesThrowAndSetChangesNothingWhenRefused)
{
    // The overflow case 1e400 becomes infinite as a double, and the last affine has the
    // determinant 1 * 4 - 2 * 2 = 0, so it could not be inverted. Bounds of zero width count as
    // empty even when they have height.
    const char* bad[] = {
        "",
        "Earth",
        "Earth Projection 8, 104, \"m\", 33, 0, 0.9996",                                // too few numbers
        "Earth Projection 8, 104, \"m\", 33, 0, 0.9996, 500000, 0, 7",                  // one too many
        "Earth Projection 8, 4321, \"m\", 33, 0, 0.9996, 500000, 0",                    // unknown datum
        "Earth Projection 8, 9999, 200, 0, 0, 0, 0, 0, 0, 0, 0, \"m\", 33, 0, 1, 0, 0", // unknown ellipsoid
        "Earth Projection 45, 104, \"m\", 33",
        "Earth Projection 8, 104, \"furlong\", 33, 0, 0.9996, 500000, 0",
        "NonEarth Units \"m\" Bounds (0, 0) (0, 10)", // empty
        "NonEarth Units \"m\" Bounds (0, 0) (10, 10",
        "NonEarth Units \"m",
        "NonEarth Units \"m\" Bounds (nan, 0) (1, 1)",
        "NonEarth Units \"m\" Bounds (1e400, 0) (1, 1)",
        "NonEarth Units \"sq m\"",
        "NonEarth Units \"m\" Affine Units \"m\", 1, 2, 0, 2, 4, 0", // singular
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CoordSys::FromClause(QString::fromUtf8(text)), MapEngineError);
    }

    CoordSys cs = CoordSys::FromClause(QString::fromUtf8(kUcs2000Zone7));
    // The copy shows that a refused setter leaves the old state whole: values have to be checked
    // before any member is changed.
    const CoordSys before = cs;
    EXPECT_THROW(cs.Set(8, std::nullopt, 7), MapEngineError); // earth without a datum
    EXPECT_THROW(cs.Set(0, std::nullopt, 21), MapEngineError);
    EXPECT_THROW(cs.SetBounds(Rectangle(0, 0, 0, 0)), MapEngineError);
    EXPECT_EQ(cs, before);
}

TEST(CoordSys, DatumNumbersComeFromGdalAndUnknownOnesThrow)
{
    const Datum wgs = Datum::FromList(104);
    EXPECT_EQ(wgs.Ellipsoid(), 28);
    const Datum pulkovo = Datum::FromList(1001);
    EXPECT_EQ(pulkovo.Ellipsoid(), 3);
    double a = 0, rf = 0;
    ASSERT_TRUE(Datum::EllipsoidAxes(3, a, rf));
    EXPECT_EQ(a, 6378245.0);
    EXPECT_EQ(Datum::FromList(1002).PrimeMeridian() > 2.3, true); // NTF counts from Paris
    // 9999 is refused here though a clause may use it, since a bare number brings none of the
    // custom parameters. Each round starts from a valid datum so that a partial change would show.
    for (int n : {0, -5, 999, 9999, 5000, 40000}) {
        SCOPED_TRACE(n);
        Datum d = wgs;
        EXPECT_THROW(d.SetFromList(n), MapEngineError);
        EXPECT_EQ(d, wgs);
    }
    // An unknown ellipsoid is reported by false, whereas an unknown datum throws.
    EXPECT_FALSE(Datum::EllipsoidAxes(200, a, rf));
}

// GDAL writes the scale of a TOWGS84 taken from a PROJ string with the opposite sign; the datum must
// come back as it is.
TEST(CoordSys, CustomDatumKeepsItsScaleSignBothWays)
{
    const CoordSys cs = CoordSys::FromClause("Earth Projection 8, 9999, 3, 24, -123, -94, 0.02, -0.25, "
                                             "-0.13, 1.1, 0, \"m\", 21, 0, 1, 4500000, 0");
    auto srs = cs.ToSpatialReference();
    double t[7] = {0};
    // CloneGeogCS hands over a new object that the caller must free.
    std::unique_ptr<OGRSpatialReference> geog(srs->CloneGeogCS());
    ASSERT_EQ(geog->GetTOWGS84(t, 7), OGRERR_NONE);
    // The seven values are three shifts, three rotations and the scale, so index 6 is the scale.
    EXPECT_DOUBLE_EQ(t[6], 1.1);
    EXPECT_EQ(CoordSys::FromSpatialReference(*srs), cs);

    OGRSpatialReference fromProj;
    // The rotations have the opposite signs to those in the clause above, but the scale has the
    // same one. Reading must therefore turn -0.02 into 0.02 and leave 1.1 alone.
    ASSERT_EQ(fromProj.importFromProj4("+proj=tmerc +lat_0=0 +lon_0=21 +k=1 +x_0=4500000 +y_0=0 +ellps=krass "
                                       "+towgs84=24,-123,-94,-0.02,0.25,0.13,1.1 +units=m +no_defs"),
              OGRERR_NONE);
    const CoordSys back = CoordSys::FromSpatialReference(fromProj);
    EXPECT_DOUBLE_EQ(back.GetDatum().ScaleAdjust(), 1.1);
    EXPECT_DOUBLE_EQ(back.GetDatum().RotateX(), 0.02);
    EXPECT_EQ(back.Clause(false), cs.Clause(false));
}

TEST(CoordSys, SpatialReferenceTransformsPoints)
{
    // Transverse Mercator on WGS 84 about 27 E (UTM zone 35 N) in the clause's units; the false
    // easting is in those units too. Expected places from PROJ's cs2cs on the same projection.
    struct Row {
        const char* Clause;
        double X, Y;
        double Lon, Lat;
        double Tolerance; // degrees
    };
    // A twip is 1/1440 inch and an inch 0.0254 m, which gives about 56692.913 twips to the metre;
    // 500 m is then 28346456.69.
    const double twipsPerMetre = 1440 / 0.0254;
    // The kilometre row repeats the metre row before it with lengths divided by 1000 and must land
    // on the same place. The last row lies 1000 m east of the central meridian. A tolerance of
    // 1e-9 degrees is about 0.1 mm on the ground.
    const Row rows[] = {
        {"Earth Projection 8, 104, \"m\", 27, 0, 0.9996, 500000, 0", 500000, 0, 27, 0, 1e-9},
        {"Earth Projection 8, 104, \"m\", 27, 0, 0.9996, 500000, 0", 600000, 5500000, 28.3851686300,
         49.6442568624, 1e-9},
        {"Earth Projection 8, 104, \"km\", 27, 0, 0.9996, 500, 0", 600, 5500, 28.3851686300, 49.6442568624,
         1e-9},
        {"Earth Projection 8, 104, \"m\", 27, 0, 0.9996, 500000, 0", 300000, 6200000, 23.8005410079,
         55.9038087818, 1e-9},
        // Survey and international feet differ by two parts in a million: both must be kept apart.
        {"Earth Projection 8, 104, \"survey ft\", 27, 0, 0.9996, 0, 0", 300000, 6200000, 27.8594376736,
         17.0904600696, 1e-9},
        {"Earth Projection 8, 104, \"ft\", 27, 0, 0.9996, 0, 0", 300000, 6200000, 27.8594357983,
         17.0904259158, 1e-9},
        // GDAL does not know the twip: the system's numbers must still be twips (false easting 500 m).
        {"Earth Projection 8, 104, \"twip\", 27, 0, 0.9996, 28346456.69, 0", 28346456.69, 0, 27, 0, 1e-9},
        {"Earth Projection 8, 104, \"twip\", 27, 0, 0.9996, 28346456.69, 0",
         28346456.69 + 1000 * twipsPerMetre, 5000000 * twipsPerMetre, 27.0127219016, 45.1534764748, 1e-9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(
            QStringLiteral("%1: %2 %3").arg(QString::fromUtf8(r.Clause)).arg(r.X).arg(r.Y).toStdString());
        const auto srs = CoordSys::FromClause(QString::fromUtf8(r.Clause)).ToSpatialReference();
        const auto toWgs = transformToWgs84(*srs);
        ASSERT_TRUE(toWgs);
        // Transform overwrites its arguments in place, so it gets copies of the row's values.
        double x = r.X, y = r.Y;
        ASSERT_TRUE(toWgs->Transform(1, &x, &y));
        EXPECT_NEAR(x, r.Lon, r.Tolerance);
        EXPECT_NEAR(y, r.Lat, r.Tolerance);
    }
}

TEST(CoordSys, SpatialReferenceKeepsUnitsGdalLacksAndPlanSystems)
{
    // GetLinearUnits gives the metres in one unit, so a system in twips must report the size of a
    // twip and not fall back to 1.
    EXPECT_DOUBLE_EQ(CoordSys::FromClause("Earth Projection 8, 104, \"twip\", 27, 0, 0.9996, 0, 0")
                         .ToSpatialReference()
                         ->GetLinearUnits(nullptr),
                     0.0254 / 1440);
    EXPECT_EQ(CoordSys::NonEarth(11, Rectangle(0, 0, 1, 1)).ToSpatialReference()->GetLinearUnits(nullptr),
              0.0254 / 72);

    const CoordSys plan = CoordSys::NonEarth(7, Rectangle(0, 0, 100, 100));
    auto planSrs = plan.ToSpatialReference();
    // A plan system goes out as a local one, which lets the way back recognise it as NonEarth.
    EXPECT_TRUE(planSrs->IsLocal());
    // Clause(false) leaves the bounds out, so the 100 by 100 rectangle plays no part here.
    EXPECT_EQ(CoordSys::FromSpatialReference(*planSrs).Clause(false), QStringLiteral("NonEarth Units \"m\""));
}

TEST(CoordSys, DefaultBoundsHoldTheSystemsArea)
{
    EXPECT_EQ(CoordSys::FromClause("Earth Projection 1, 104").DefaultBounds(), Rectangle(-180, -90, 180, 90));
    const CoordSys gk = CoordSys::FromClause("Earth Projection 8, 1001, \"m\", 27, 0, 1, 5500000, 0");
    const Rectangle b = gk.DefaultBounds();
    EXPECT_TRUE(b.Contains({5300000, 5800000})); // Kyiv in zone 5
    // The area must reach south of the equator as well, where northings are negative because the
    // false northing is 0.
    EXPECT_TRUE(b.Contains({5500000, -5000000}));
    CoordSys withOwn = gk;
    withOwn.SetBounds(Rectangle(0, 0, 10, 10));
    EXPECT_EQ(withOwn.DefaultBounds(), Rectangle(0, 0, 10, 10));
    withOwn.ClearBounds();
    // Own bounds only take precedence over the computed ones; once they are cleared, the same area
    // as before is returned.
    EXPECT_EQ(withOwn.DefaultBounds(), b);
}

// A table written by GDAL's MapInfo driver in a system, with BOUNDS from the system, gives the
// same system back.
TEST(CoordSys, MapInfoTableKeepsTheSystem)
{
    testsupport::ScratchDir dir;
    const char* clauses[] = {
        "Earth Projection 1, 104",
        "Earth Projection 8, 1001, \"m\", 27, 0, 1, 5500000, 0",
        kUcs2000Zone7,
        "Earth Projection 8, 9999, 3, 24, -123, -94, 0.02, -0.25, -0.13, 1.1, 0, \"m\", 21, 0, 1, 4500000, 0",
        "Earth Projection 10, 157, \"m\", 0",
    };
    int n = 0;
    for (const char* text : clauses) {
        SCOPED_TRACE(text);
        const CoordSys cs = CoordSys::FromClause(QString::fromUtf8(text));
        // Each clause gets its own file name, t1.tab, t2.tab and so on, so no round can read the
        // table of another.
        const QByteArray path = dir.file(QStringLiteral("t%1.tab").arg(++n)).toUtf8();
        // The centre of the bounds surely lies inside the range the table is created with.
        const Point c = cs.DefaultBounds().Center();
        ASSERT_TRUE(testsupport::WriteGdalPointTable(path, cs.ToSpatialReference().get(), cs.DefaultBounds(),
                                                     c.X, c.Y));
        // Opening the file afresh makes the system come from what was written to disk, not from an
        // object still in memory.
        std::unique_ptr<GDALDataset> reopened(GDALDataset::Open(
            path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        ASSERT_TRUE(reopened);
        // The layer owns this reference, so it is valid only while the dataset stays open.
        const OGRSpatialReference* srs = reopened->GetLayer(0)->GetSpatialRef();
        ASSERT_NE(srs, nullptr);
        CoordSys expected = cs;
        expected.ClearBounds(); // a table's SRS carries no bounds
        EXPECT_EQ(CoordSys::FromSpatialReference(*srs), expected);
    }
}
