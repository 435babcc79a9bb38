/*
 * Checks ConvertVectorFile by its result codes, by the files it leaves in a directory and by the
 * tables that come out of it. Each test works in its own scratch directory, where the helpers
 * first build small sources: a table with one square, or a shapefile with three polygon objects.
 * Results are then read back through two independent readers, the engine's MapInfoTable and GDAL,
 * so that a mistake shared by writer and reader in the engine would still show. For the import of
 * a shapefile the reference is a second table that GDAL translates from the same source.
 */
#include "engine/storage/VectorConversion.h"

#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "engine/coords/Units.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/StyleSamples.h"

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// A table of one square with a text field, in a plan system in metres.
QString SquareTable(const QString& Path, const QString& Name)
{
    // The bounds must enclose the square from (0, 0) to (10, 10), and they differ on purpose from
    // the ±5000 used in the round trip test.
    const CoordSys plan = CoordSys::NonEarth(unit::Meter, Rectangle(-1000, -1000, 1000, 1000));
    auto t = MapInfoTable::Create(Path, {FieldDef{QStringLiteral("name"), FieldType::String, 20}}, plan);
    Record r;
    r.Geometry.Type = FeatureType::Region;
    // The ring is closed explicitly: its fifth point repeats the first.
    r.Geometry.Parts = {{Point(0, 0), Point(0, 10), Point(10, 10), Point(10, 0), Point(0, 0)}};
    r.Values = {Name};
    t->AddRow(r);
    return Path;
}

QStringList FilesIn(const QString& Dir)
{
    // Sorted by name, so two listings of the same files compare equal as lists. Subdirectories are
    // not listed.
    return QDir(Dir).entryList(QDir::Files, QDir::Name);
}

// A shapefile in CP1251 with a ".cpg": a square, a square with a hole, two squares as one object;
// a text, an integer and a decimal value each.
QString ParcelShapefile(const QString& Path)
{
    GDALDataset* ds =
        GdalDriver("ESRI Shapefile")->Create(Path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    EXPECT_NE(ds, nullptr);
    // EXPECT_NE records the failure but does not leave the function, and the ASSERT forms cannot
    // be used in a function that returns a value. The explicit return keeps the null pointer from
    // being used below.
    if (ds == nullptr)
        return Path;
    // The driver takes strings as UTF-8 and recodes them to this encoding in the attribute file,
    // which gives the import Cyrillic bytes to decode.
    const char* lco[] = {"ENCODING=CP1251", nullptr};
    OGRLayer* layer = ds->CreateLayer("parcels", nullptr, wkbPolygon, const_cast<char**>(lco));
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(30);
    OGRFieldDefn number("num", OFTInteger);
    OGRFieldDefn area("area", OFTReal);
    area.SetWidth(16);
    // Four decimals are why 100.25 reads back as the text "100.2500" in the import test.
    area.SetPrecision(4);
    layer->CreateField(&name);
    layer->CreateField(&number);
    layer->CreateField(&area);
    const char* shapes[] = {
        "POLYGON ((0 0,0 10,10 10,10 0,0 0))",
        "POLYGON ((20 0,20 10,30 10,30 0,20 0),(22 2,28 2,28 8,22 8,22 2))",
        "MULTIPOLYGON (((40 0,40 10,50 10,50 0,40 0)),((60 0,60 10,70 10,70 0,60 0)))",
    };
    const char* names[] = {"Участок", "С дыркой", "Двойной"};
    for (int i = 0; i < 3; ++i) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, names[i]);
        f.SetField(1, i + 1);
        // Gives 100.25, 200.5 and 300.75, which are exact in binary, so no rounding enters the
        // comparisons.
        f.SetField(2, 100.25 * (i + 1));
        OGRGeometry* g = nullptr;
        OGRGeometryFactory::createFromWkt(shapes[i], nullptr, &g);
        // The feature takes ownership of the geometry that createFromWkt allocated, so it must not
        // be deleted here.
        f.SetGeometryDirectly(g);
        EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
    // Closing writes out what the driver still holds. The file must be complete before a test
    // opens it by its path.
    GDALClose(ds);
    return Path;
}

// Every row of a table as GDAL reads it: values and style text, one line each.
QStringList GdalRows(const QString& Path)
{
    QStringList rows;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    EXPECT_NE(ds, nullptr);
    if (ds == nullptr)
        return rows;
    for (auto& f : *ds->GetLayer(0)) {
        QString row;
        for (int i = 0; i < f->GetFieldCount(); ++i)
            row += QString::fromUtf8(f->GetFieldAsString(i)) + QLatin1Char('|');
        // GetStyleString returns null for a feature without a style, and such a row then ends
        // right after its last "|".
        row += QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        rows << row;
    }
    GDALClose(ds);
    return rows;
}

QImage RegionSample(const Style& S)
{
    QImage image(40, 40, QImage::Format_RGB32);
    // The yellow ground shows wherever the brush paints nothing, so a transparent and an opaque
    // brush give different pictures.
    image.fill(Qt::yellow);
    QPainter p(&image);
    DrawRegionSample(S, p, QRectF(0, 0, 40, 40));
    // Painting has to end before the image is handed back, while the painter would otherwise still
    // be active on it.
    p.end();
    return image;
}

} // namespace

TEST(VectorConversion, ResultCodesLeaveNoFilesBehind)
{
    testsupport::ScratchDir dir;
    const QString table = SquareTable(dir.file("sq.tab"), QStringLiteral("Квадрат"));
    // Long enough for the 100-byte header of a shapefile, but without its file code, so the
    // opening fails on content and not on a missing file.
    testsupport::writeBytes(dir.file("broken.shp"), QByteArray(200, '\x01'));
    testsupport::writeBytes(dir.file("broken.mif"), "Version 300\nnonsense\n");
    // These two conversions also make the sources sq.shp and sq.mif for the last two cases, hence
    // the ASSERT.
    ASSERT_EQ(ConvertVectorFile(table, dir.file("sq.shp")), vcOk);
    ASSERT_EQ(ConvertVectorFile(table, dir.file("sq.mif")), vcOk);
    // Taken after the good conversions, so their side files belong to the expected state.
    const QStringList before = FilesIn(dir.path());
    struct Case {
        const char* Source;
        const char* Target;
        int Code;
    };
    // The code family follows whichever end is not a table: "missing.tab" to "out.shp" gives
    // vcShapeOpenSource, and "sq.shp" to "nodir/out.tab" gives vcShapeCreateTarget. A pair with
    // neither a shapefile nor a MIF at one end, such as table to table, gives vcNotImplemented.
    const Case cases[] = {
        {"missing.shp", "out.tab", vcShapeOpenSource},    {"broken.shp", "out.tab", vcShapeOpenSource},
        {"missing.mif", "out.tab", vcMifOpenSource},      {"broken.mif", "out.tab", vcMifOpenSource},
        {"missing.tab", "out.shp", vcShapeOpenSource},    {"missing.tab", "out.mif", vcMifOpenSource},
        {"sq.tab", "nodir/out.shp", vcShapeCreateTarget}, {"sq.tab", "nodir/out.mif", vcMifCreateTarget},
        {"sq.tab", "out.dxf", vcNotImplemented},          {"sq.tab", "out.tab", vcNotImplemented},
        {"sq.shp", "nodir/out.tab", vcShapeCreateTarget}, {"sq.mif", "nodir/out.tab", vcMifCreateTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " -> " + c.Target);
        QString detail;
        EXPECT_EQ(ConvertVectorFile(dir.file(c.Source), dir.file(c.Target), &detail), c.Code);
        // Only codes above zero must come with a detail text; for others nothing is required of
        // it.
        if (c.Code > 0)
            EXPECT_FALSE(detail.isEmpty());
        // Compared inside the loop, so the first trace to fail names the case that left or removed
        // a file.
        EXPECT_EQ(FilesIn(dir.path()), before);
    }
    (void)table;
}

TEST(VectorConversion, ShapefileRoundTripKeepsCyrillicAndThePlanSystem)
{
    testsupport::ScratchDir dir;
    const QString table = SquareTable(dir.file("sq.tab"), QStringLiteral("Квадрат"));
    ASSERT_EQ(ConvertVectorFile(table, dir.file("sq.shp")), vcOk);
    QFile cpg(dir.file("sq.cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    // The whole content is compared: the bare number, with no "CP" prefix and no line end.
    EXPECT_EQ(cpg.readAll(), QByteArray("1251"));
    // Without a ".prj" the caller's plan system is taken.
    QFile::remove(dir.file("sq.prj"));
    // The source table had bounds of ±1000. Finding ±5000 in the result therefore proves that this
    // system was used and not one carried over from the source.
    const CoordSys plan = CoordSys::NonEarth(unit::Meter, Rectangle(-5000, -5000, 5000, 5000));
    ASSERT_EQ(ConvertVectorFile(dir.file("sq.shp"), dir.file("back.tab"), nullptr, &plan), vcOk);
    auto back = MapInfoTable::Open(dir.file("back.tab"), false);
    ASSERT_EQ(back->LiveRowCount(), 1);
    Record r;
    // Row keys count from 1.
    ASSERT_TRUE(back->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toString(), QStringLiteral("Квадрат"));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Region);
    const Rectangle b = back->TableCoordSys().Bounds();
    EXPECT_NEAR(b.XMin, -5000, 1e-3);
    EXPECT_NEAR(b.YMax, 5000, 1e-3);
    // Covers both conversions above, since their targets share this directory: no file name may
    // contain a tilde once they are done.
    EXPECT_TRUE(FilesIn(dir.path()).filter(QStringLiteral("~")).isEmpty());
}

TEST(VectorConversion, AFailedReplacementKeepsTheOldTarget)
{
    testsupport::ScratchDir dir;
    // The two tables differ only in the text of their one row, so that value tells which content
    // stands at the target path.
    const QString table = SquareTable(dir.file("sq.tab"), QStringLiteral("новый"));
    const QString target = SquareTable(dir.file("old.tab"), QStringLiteral("старый"));
    testsupport::writeBytes(dir.file("broken.mif"), "Version 300\nnonsense\n");
    // The target exists and is valid here; only the source is bad. The old row must still be
    // readable afterwards.
    EXPECT_EQ(ConvertVectorFile(dir.file("broken.mif"), target), vcMifOpenSource);
    Record r;
    ASSERT_TRUE(MapInfoTable::Open(target, false)->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toString(), QStringLiteral("старый"));
    // A good conversion replaces it whole.
    ASSERT_EQ(ConvertVectorFile(table, dir.file("sq.mif")), vcOk);
    // Same target path as in the failed attempt, this time with a readable source.
    ASSERT_EQ(ConvertVectorFile(dir.file("sq.mif"), target), vcOk);
    ASSERT_TRUE(MapInfoTable::Open(target, false)->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toString(), QStringLiteral("новый"));
}

// A shapefile holds no styles. Its rows are written without a style text, as GDAL's own
// translation writes them, and so read back in the MapInfo writer's default style, which
// differs from the engine's default only in the fore colour of the hollow brush: the border, the
// brush pattern and the back colour are the same, and so is the object as drawn.
TEST(VectorConversion, AShapefileImportsAsGdalTranslatesItWithTheDefaultStyleShown)
{
    testsupport::ScratchDir dir;
    const QString shape = ParcelShapefile(dir.file("parcels.shp"));
    const CoordSys plan = CoordSys::NonEarth(unit::Meter, Rectangle(-1000, -1000, 1000, 1000));
    const QString ours = dir.file("ours.tab");
    // The system has to be passed in, because ParcelShapefile creates its layer without a spatial
    // reference.
    ASSERT_EQ(ConvertVectorFile(shape, ours, nullptr, &plan), vcOk);

    // GDAL's own translation into a table of the same bounds and charset.
    const QByteArray bounds = "BOUNDS=" + testsupport::GdalBoundsText(plan.Bounds());
    // MapInfo tables store coordinates as integers scaled to the bounds. Equal bounds give equal
    // rounding, which the exact comparison of the parts below depends on. The array points into
    // the buffer of "bounds", which must outlive the parsing, and ends with a null pointer.
    const char* args[] = {"-f",    "MapInfo File",    "-lco", bounds.constData(), "-lco", "ENCODING=CP1251",
                          "-dsco", "ENCODING=CP1251", nullptr};
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(const_cast<char**>(args), nullptr);
    GDALDatasetH src = GDALOpenEx(shape.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(src, nullptr);
    GDALDatasetH out =
        GDALVectorTranslate(dir.file("gdal.tab").toUtf8().constData(), nullptr, 1, &src, options, nullptr);
    GDALVectorTranslateOptionsFree(options);
    ASSERT_NE(out, nullptr);
    // The translated table is complete on disk only after this close, and GdalRows opens it by
    // path below.
    GDALClose(out);
    GDALClose(src);

    const QStringList rows = GdalRows(ours);
    ASSERT_EQ(rows.size(), 3);
    // The row shows three things at once: decoded Cyrillic, the decimals kept, and a brush
    // supplied although the source has no style.
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Участок|1|100.2500|BRUSH(")));
    EXPECT_EQ(rows, GdalRows(dir.file("gdal.tab")));
    QFile tab(ours);
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tab.readAll().contains("!charset WindowsCyrillic"));

    // As the program reads and draws it: the objects of GDAL's table (a region is a list of
    // rings), the style of a shapefile opened as it is as far as it shows.
    auto table = MapInfoTable::Open(ours, false);
    auto gdal = MapInfoTable::Open(dir.file("gdal.tab"), false);
    // A default-constructed style stands for how the engine shows an object without a style of its
    // own.
    const Style shown;
    for (int key = 1; key <= 3; ++key) {
        SCOPED_TRACE(key);
        Record r, g;
        ASSERT_TRUE(table->ReadRow(key, r));
        ASSERT_TRUE(gdal->ReadRow(key, g));
        EXPECT_EQ(r.Geometry.Type, FeatureType::Region);
        // Exact equality, including the order of rings and points: the hole in the second object
        // and both squares of the third are compared too.
        EXPECT_EQ(r.Geometry.Parts, g.Geometry.Parts);
        EXPECT_EQ(r.Values, g.Values);
        const Style& s = r.ObjectStyle;
        // The fore colour is the one brush property not compared here, as it is known to differ.
        // The drawn samples at the end confirm that the difference is not visible.
        EXPECT_EQ(s.RegionPattern(), shown.RegionPattern());
        EXPECT_EQ(s.RegionBackColor(), shown.RegionBackColor());
        EXPECT_EQ(s.RegionTransparent(), shown.RegionTransparent());
        EXPECT_EQ(s.RegionBorderStyle(), shown.RegionBorderStyle());
        EXPECT_EQ(s.RegionBorderColor(), shown.RegionBorderColor());
        EXPECT_EQ(s.RegionBorderWidth(), shown.RegionBorderWidth());
        EXPECT_EQ(s.RegionBorderWidthUnit(), shown.RegionBorderWidthUnit());
        EXPECT_EQ(RegionSample(s), RegionSample(shown));
    }
}
