// Writing MapInfo tables through MapInfoTable: new tables with every field type, write-through
// of updates, every object type kept whole, styles, deleted rows until Pack, precision.
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoSideStore.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/support/Cp1251.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

using namespace engine;
using namespace mapinfotest;

namespace {

CoordSys planSystem()
{
    return CoordSys::NonEarth(7, Rectangle(5400000, 7100000, 5500000, 7200000));
}

GeometryData region(QList<PointList> parts)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts = parts;
    return g;
}

GeometryData symbolAt(double x, double y)
{
    GeometryData g;
    g.Type = FeatureType::Symbol;
    g.Anchor = Point(x, y);
    return g;
}

Record record(const GeometryData& g, QList<QVariant> values = {})
{
    Record r;
    r.Geometry = g;
    r.Values = values;
    return r;
}

// Sets a file's modification time into the past so that a later write shows.
void ageFile(const QString& path)
{
    struct utimbuf t {
        1000000000, 1000000000
    };
    ::utime(QFile::encodeName(path).constData(), &t);
}

qint64 mtime(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtime;
}

int ogrFeatureCount(const QString& path)
{
    const QString out = ogrinfo({QStringLiteral("-al"), QStringLiteral("-so"), path});
    const qsizetype at = out.indexOf(QStringLiteral("Feature Count: "));
    return at < 0 ? -1 : out.mid(at + 15).section(u'\n', 0, 0).toInt();
}

const QList<FieldDef>& nameAndNumber()
{
    static const QList<FieldDef> fields = {{QStringLiteral("Имя"), FieldType::String, 30, 0, false},
                                           {QStringLiteral("Номер"), FieldType::Integer, 0, 0, false}};
    return fields;
}

// A table of Rows symbols whose values are "Запись i" and i.
void makeSymbolTable(const QString& path, int rows)
{
    auto t = MapInfoTable::Create(path, nameAndNumber(),
                                  CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
    t->BeginBatch();
    for (int i = 0; i < rows; ++i)
        t->AddRow(record(symbolAt(i % 100, i / 100), {QStringLiteral("Запись %1").arg(i), i}));
    t->EndBatch();
}

// Another program instance that adds Rows rows to the table in one batch, says "ready" and waits
// inside the batch until it is killed.
int BatchWriterRole(const QString& Arg)
{
    const QString path = Arg.section(u'|', 0, 0);
    const int rows = Arg.section(u'|', 1, 1).toInt();
    auto t = MapInfoTable::Open(path, true);
    const int before = t->RowCount();
    t->BeginBatch();
    for (int i = before; i < before + rows; ++i)
        t->AddRow(record(symbolAt(-(i % 100), -(i / 100)), {QStringLiteral("Запись %1").arg(i), i}));
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 1;
}

const testsupport::RoleRegistration BatchWriterRegistration("batch-writer", &BatchWriterRole);

// Numbered points of a catalogue as GDAL adds them one by one to an open table (the layout its
// writer builds in place): per quarter of 50 plots four symbols at its corners, then per plot six
// texts beside its corners, eight symbols of its land uses and four of a restriction, 18 rows a
// plot. A row's value n is its number, and a text's caption too.
struct NumberedPoints {
    int QuarterRows = 0;
    int Rows = 0;
    int RowOf(int plot, int index) const { return QuarterRows + 18 * plot + index; }
    // Plot i's six corners; its texts stand at the corners + (1, 1).
    static std::vector<Point> Corners(int i)
    {
        const int q = i / 50, j = i % 50;
        const double x = 500000 + q * 400 + (j % 10) * 40, y = 500000 + (j / 10) * 40;
        return {{x + 5, y + 5},   {x + 5, y + 35}, {x + 20, y + 38},
                {x + 35, y + 35}, {x + 35, y + 5}, {x + 20, y + 2}};
    }
};

NumberedPoints addNumberedPoints(const QString& path, int plots)
{
    MapInfoTable::Create(path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}},
                         CoordSys::NonEarth(7, Rectangle(400000, 400000, 2000000, 2000000)));
    NumberedPoints points;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    EXPECT_NE(ds, nullptr);
    if (ds == nullptr)
        return points;
    OGRLayer* layer = ds->GetLayer(0);
    int name = 0;
    const auto add = [&](Point p, bool text) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, ++name);
        OGRPoint point(p.X + (text ? 1 : 0), p.Y + (text ? 1 : 0));
        f.SetGeometry(&point);
        f.SetStyleString(text ? QStringLiteral("LABEL(t:\"%1\",a:0,s:2g,c:#000000,p:1,f:\"Arial\")")
                                    .arg(name)
                                    .toUtf8()
                                    .constData()
                              : "SYMBOL(id:\"mapinfo-sym-35,ogr-sym-10\",c:#ff0000,s:12pt)");
        EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    };
    for (int q = 0; q * 50 < plots; ++q)
        for (Point p : {Point(500000.0 + q * 400, 500000), Point(500000.0 + q * 400, 500200),
                        Point(500400.0 + q * 400, 500200), Point(500400.0 + q * 400, 500000)})
            add(p, false);
    for (int i = 0; i < plots; ++i) {
        const std::vector<Point> c = NumberedPoints::Corners(i);
        for (const Point& p : c)
            add(p, true);
        for (int k : {0, 1, 2, 5, 5, 2, 3, 4})
            add(c[size_t(k)], false);
        for (Point p :
             {Point(c[3].X - 5, c[3].Y - 5), Point(c[3].X - 5, c[3].Y), c[3], Point(c[3].X, c[3].Y - 5)})
            add(p, false);
    }
    GDALClose(ds);
    points.QuarterRows = 4 * ((plots + 49) / 50);
    points.Rows = points.QuarterRows + 18 * plots;
    return points;
}

} // namespace

// A new table gets the native field types (SmallInt and Logical too), the CP1251 charset and the
// BOUNDS of its system; Cyrillic names and values come back after reopening.
TEST(MapInfoTableWrite, CreateGivesNativeFieldTypesCharsetAndBounds)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("новая.tab"));
    {
        auto t = MapInfoTable::Create(path, everyFieldType(), planSystem());
        EXPECT_FALSE(t->IsReadOnly());
        EXPECT_EQ(t->RowCount(), 0);
        const int key =
            t->AddRow(record(symbolAt(5431000, 7123000), {QStringLiteral("Иванов И.И."), 1234.5678,
                                                          QDate(2024, 3, 15), 123456, -1234, 0.125, true}));
        EXPECT_EQ(key, 1);
        t->AddRow(record(symbolAt(5431001, 7123001),
                         {QStringLiteral("Пётр"), QStringLiteral("12,5"), QStringLiteral("2000-01-31"),
                          QStringLiteral("7"), 32767, -1e-3, QStringLiteral("F")}));
    }
    const QByteArray tab = testsupport::readBytes(path);
    EXPECT_TRUE(tab.contains("WindowsCyrillic"));
    EXPECT_TRUE(tab.contains(" SmallInt ")) << tab.toStdString();
    EXPECT_TRUE(tab.contains(" Logical ")) << tab.toStdString();
    EXPECT_TRUE(tab.contains("Decimal (12,3)"));
    EXPECT_TRUE(tab.contains("Char (30)"));

    auto t = MapInfoTable::Open(path, false);
    const QList<FieldDef> expected = everyFieldType();
    ASSERT_EQ(t->Fields().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t->Fields()[i].Name, expected[i].Name);
        EXPECT_EQ(t->Fields()[i].Type, expected[i].Type) << i;
    }
    EXPECT_EQ(t->Fields()[0].Width, 30);
    EXPECT_EQ(t->Fields()[1].Width, 12);
    EXPECT_EQ(t->Fields()[1].Decimals, 3);

    const Rectangle b = t->TableCoordSys().Bounds();
    EXPECT_NEAR(b.XMin, 5400000, 1e-3);
    EXPECT_NEAR(b.YMax, 7200000, 1e-3);
    EXPECT_EQ(t->TableCoordSys().Type(), 0);

    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Иванов И.И."));
    EXPECT_DOUBLE_EQ(r.Values[1].toDouble(), 1234.568); // rounded to the field's decimals
    EXPECT_EQ(r.Values[2].toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(r.Values[3].toInt(), 123456);
    EXPECT_EQ(r.Values[4].toInt(), -1234);
    EXPECT_DOUBLE_EQ(r.Values[5].toDouble(), 0.125);
    EXPECT_EQ(r.Values[6].toBool(), true);
    ASSERT_TRUE(t->ReadRow(2, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Пётр"));
    EXPECT_DOUBLE_EQ(r.Values[1].toDouble(), 12.5);
    EXPECT_EQ(r.Values[2].toDate(), QDate(2000, 1, 31));
    EXPECT_EQ(r.Values[3].toInt(), 7);
    EXPECT_EQ(r.Values[4].toInt(), 32767);
    EXPECT_EQ(r.Values[6].toBool(), false);

    // GDAL reads the same table the same way.
    const QString info = ogrinfo({QStringLiteral("-al"), path});
    EXPECT_TRUE(info.contains(QStringLiteral("Имя (String) = Иванов И.И."))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Код (Integer) = -1234")));
}

// Values that do not fit their field are refused and nothing is written.
TEST(MapInfoTableWrite, BadValuesAreRefusedWithoutWriting)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    auto t = MapInfoTable::Create(path, everyFieldType(), planSystem());
    const QList<QList<QVariant>> bad = {
        {QVariant(), QStringLiteral("много")},
        {QVariant(), QVariant(), QStringLiteral("31.02.2024")},
        {QVariant(), QVariant(), QVariant(), QStringLiteral("abc")},
        {QVariant(), QVariant(), QVariant(), 3000000000LL},
        {QVariant(), QVariant(), QVariant(), QVariant(), 40000},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QStringLiteral("может быть")},
        {1, 2, 3, 4, 5, 6, 7, 8},
    };
    for (const QList<QVariant>& values : bad) {
        EXPECT_THROW(t->AddRow(record(symbolAt(5431000, 7123000), values)), MapEngineError);
        EXPECT_EQ(t->RowCount(), 0);
    }
    t.reset();
    EXPECT_EQ(MapInfoTable::Open(path, false)->RowCount(), 0);
    EXPECT_EQ(ogrFeatureCount(path), 0);
}

// An update of values and geometry reaches the files at once: a second reader sees it, and the
// .map time stamp moves for geometry and attribute changes alike.
TEST(MapInfoTableWrite, UpdateRowIsVisibleAfterReopening)
{
    testsupport::ScratchDir dir;
    const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
    const QString map = path.chopped(3) + QStringLiteral("map");
    auto t = MapInfoTable::Open(path, true);
    ASSERT_FALSE(t->IsReadOnly());
    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    r.Values[0] = QStringLiteral("Участок №1а");
    r.Values[3] = 99.5;
    r.Geometry =
        region({points({{5431000, 7123000}, {5431500, 7123000}, {5431500, 7123500}, {5431000, 7123000}})});
    ageFile(map);
    t->UpdateRow(1, r);
    EXPECT_GT(mtime(map), 1000000000);

    // Attributes only: the time stamp moves too, so that other views notice.
    ASSERT_TRUE(t->ReadRow(2, r));
    r.Values[1] = 222;
    ageFile(map);
    t->UpdateRow(2, r);
    EXPECT_GT(mtime(map), 1000000000);

    auto reader = MapInfoTable::Open(path, false);
    ASSERT_TRUE(reader->ReadRow(1, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Участок №1а"));
    EXPECT_DOUBLE_EQ(r.Values[3].toDouble(), 99.5);
    ASSERT_EQ(r.Geometry.Parts.size(), 1);
    EXPECT_NEAR(r.Geometry.Parts[0][1].X, 5431500, 1e-4);
    ASSERT_TRUE(reader->ReadRow(2, r));
    EXPECT_EQ(r.Values[1].toInt(), 222);
    EXPECT_EQ(r.Geometry.Type, FeatureType::Polyline); // the object was kept
    EXPECT_EQ(reader->RowCount(), 5);

    // A reader opened before the write sees it after Reload.
    ASSERT_TRUE(t->ReadRow(3, r));
    r.Values[0] = QStringLiteral("Новая точка");
    t->UpdateRow(3, r);
    reader->Reload();
    ASSERT_TRUE(reader->ReadRow(3, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Новая точка"));

    EXPECT_THROW(t->UpdateRow(99, r), MapEngineError);
}

// A change of style alone (fill, a text's angle and caption) reaches the file: GDAL's writer
// would keep a row whose geometry and values did not change as it was. The other rows stay.
TEST(MapInfoTableWrite, AStyleChangeAloneReachesTheFile)
{
    testsupport::ScratchDir dir;
    const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
    auto t = MapInfoTable::Open(path, true);
    Record plot, label;
    ASSERT_TRUE(t->ReadRow(1, plot));
    ASSERT_EQ(plot.Geometry.Type, FeatureType::Region);
    const QString before = ogrinfo({QStringLiteral("-al"), path});
    plot.ObjectStyle.SetRegionPattern(2);
    plot.ObjectStyle.SetRegionColor(0x0000FF);
    t->UpdateRow(1, plot);
    GeometryData text;
    text.Type = FeatureType::Text;
    text.Anchor = Point(5431000, 7123000);
    text.Caption = QStringLiteral("Угол");
    text.TextHeight = 10;
    text.TextAngle = 30;
    const int key = t->AddRow(record(text));
    ASSERT_TRUE(t->ReadRow(key, label));
    label.Geometry.TextAngle = 0;
    label.Geometry.Caption = QStringLiteral("Прямо");
    t->UpdateRow(key, label);

    const QString after = ogrinfo({QStringLiteral("-al"), path});
    EXPECT_TRUE(after.contains(QStringLiteral("BRUSH(fc:#ff0000"))) << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("LABEL(t:\"Прямо\",a:0.000000"))) << after.toStdString();
    EXPECT_EQ(ogrFeatureCount(path), 6);
    auto reader = MapInfoTable::Open(path, false);
    ASSERT_TRUE(reader->ReadRow(1, plot));
    EXPECT_EQ(plot.ObjectStyle.RegionColor(), 0x0000FF);
    EXPECT_EQ(plot.Geometry.Type, FeatureType::Region);
    ASSERT_TRUE(reader->ReadRow(2, label));
    EXPECT_EQ(label.Geometry.Type, FeatureType::Polyline);
    EXPECT_NE(before, after);
}

// Every object type goes through a table and comes back as one row with its points.
TEST(MapInfoTableWrite, EveryObjectTypeRoundTripsAsOneRow)
{
    for (const ObjectKind& c : objectKinds()) {
        SCOPED_TRACE(c.Name);
        testsupport::ScratchDir dir;
        const QString path = dir.file(QStringLiteral("объекты.tab"));
        {
            auto t = MapInfoTable::Create(path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}},
                                          CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
            t->AddRow(record(symbolAt(1, 1), {1}));
            EXPECT_EQ(t->AddRow(record(c.Geometry, {2})), 2);
            t->AddRow(record(symbolAt(3, 3), {3}));
        }
        EXPECT_EQ(ogrFeatureCount(path), 3) << "GDAL sees one row per object";
        auto t = MapInfoTable::Open(path, false);
        ASSERT_EQ(t->RowCount(), 3);
        Record r;
        ASSERT_TRUE(t->ReadRow(2, r));
        expectSameCoordinates(r.Geometry, storedForm(c.Geometry), 1e-5);
        EXPECT_EQ(r.Values[0].toInt(), 2);
        EXPECT_EQ(r.Geometry.Smooth, c.Geometry.Smooth);
        if (c.Geometry.Type == FeatureType::Text) {
            EXPECT_EQ(r.Geometry.Caption, c.Geometry.Caption);
            EXPECT_NEAR(r.Geometry.TextAngle, c.Geometry.TextAngle, 1e-9);
            EXPECT_NEAR(r.Geometry.TextHeight, c.Geometry.TextHeight, 1e-5);
            EXPECT_EQ(r.Geometry.TextPosition, c.Geometry.TextPosition);
        }
        ASSERT_TRUE(t->ReadRow(3, r));
        EXPECT_EQ(r.Values[0].toInt(), 3);
    }
}

// A region part given without its closing point is stored closed and reads back closed;
// polylines keep exactly their points.
TEST(MapInfoTableWrite, RegionPartsWithoutClosingPointReadBackClosed)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    auto t = MapInfoTable::Create(path, {}, CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
    t->AddRow(
        record(region({points({{0, 0}, {10, 0}, {10, 10}}), points({{1, 1}, {2, 1}, {2, 2}, {1, 1}})})));
    GeometryData line;
    line.Type = FeatureType::Polyline;
    line.Parts = {points({{0, 0}, {10, 0}, {10, 10}})};
    t->AddRow(record(line));
    Record r;
    ASSERT_TRUE(t->ReadRow(1, r)); // the copy in memory is what the file holds
    EXPECT_EQ(r.Geometry.Parts[0], points({{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    t.reset();

    auto back = MapInfoTable::Open(path, false);
    ASSERT_TRUE(back->ReadRow(1, r));
    EXPECT_EQ(r.Geometry.Parts[0], points({{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    EXPECT_EQ(r.Geometry.Parts[1], points({{1, 1}, {2, 1}, {2, 2}, {1, 1}}));
    ASSERT_TRUE(back->ReadRow(2, r));
    EXPECT_EQ(r.Geometry.Parts[0], points({{0, 0}, {10, 0}, {10, 10}}));

    // A table written by another program with an open ring reads closed as well.
    const QString other = dir.file(QStringLiteral("other.tab"));
    {
        GDALDataset* ds = engine::GdalDriver("MapInfo File")
                              ->Create(other.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        char** lco = CSLSetNameValue(nullptr, "BOUNDS", "-1000,-1000,1000,1000");
        OGRLayer* l = ds->CreateLayer("other", nullptr, wkbUnknown, lco);
        CSLDestroy(lco);
        OGRFieldDefn fd("n", OFTInteger);
        ASSERT_EQ(l->CreateField(&fd), OGRERR_NONE);
        OGRFeature f(l->GetLayerDefn());
        auto* ring = new OGRLinearRing;
        ring->addPoint(0, 0);
        ring->addPoint(5, 0);
        ring->addPoint(5, 5);
        auto* poly = new OGRPolygon;
        poly->addRingDirectly(ring);
        f.SetGeometryDirectly(poly);
        {
            const QuietGdalErrors quiet;
            ASSERT_EQ(l->CreateFeature(&f), OGRERR_NONE);
        }
        GDALClose(ds);
    }
    ASSERT_TRUE(MapInfoTable::Open(other, false)->ReadRow(1, r));
    EXPECT_EQ(r.Geometry.Parts[0], points({{0, 0}, {5, 0}, {5, 5}, {0, 0}}));
}

// Pen, brush, symbol and font settings survive a table write and read.
TEST(MapInfoTableWrite, StylesRoundTripThroughTheTable)
{
    Style s;
    s.SetLineStyle(5);
    s.SetLineColor(ColorFromRgb(10, 20, 30));
    s.SetLineWidth(3);
    s.SetRegionPattern(2);
    s.SetRegionColor(ColorFromRgb(200, 100, 50));
    s.SetRegionBackColor(ColorFromRgb(1, 2, 3));
    s.SetRegionBorderStyle(1);
    s.SetRegionBorderColor(ColorFromRgb(0, 0, 255));
    s.SetRegionBorderWidth(2);
    s.SetSymbolType(2);
    s.SetSymbolCharacter(40);
    s.SetSymbolVectorColor(ColorFromRgb(255, 0, 0));
    s.SetSymbolVectorSize(18);
    s.SetTextFontName(QStringLiteral("Times New Roman"));
    s.SetTextFontColor(ColorFromRgb(0, 128, 0));
    s.SetTextFontBold(true);
    s.SetTextFontItalic(true);
    s.SetTextFontUnderline(true);

    GeometryData line;
    line.Type = FeatureType::Polyline;
    line.Parts = {points({{0, 0}, {10, 10}})};
    GeometryData text;
    text.Type = FeatureType::Text;
    text.Anchor = Point(5, 5);
    text.Caption = QStringLiteral("Текст");
    text.TextHeight = 2;

    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("стили.tab"));
    {
        auto t = MapInfoTable::Create(path, {}, CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
        for (const GeometryData& g :
             {region({points({{0, 0}, {1, 0}, {1, 1}, {0, 0}})}), line, symbolAt(3, 3), text}) {
            Record r = record(g);
            r.ObjectStyle = s;
            t->AddRow(r);
        }
    }
    auto t = MapInfoTable::Open(path, false);
    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_EQ(r.ObjectStyle.RegionPattern(), 2);
    EXPECT_EQ(r.ObjectStyle.RegionColor(), s.RegionColor());
    EXPECT_EQ(r.ObjectStyle.RegionBackColor(), s.RegionBackColor());
    EXPECT_EQ(r.ObjectStyle.RegionBorderStyle(), 1);
    EXPECT_EQ(r.ObjectStyle.RegionBorderColor(), s.RegionBorderColor());
    EXPECT_EQ(r.ObjectStyle.RegionBorderWidth(), 2);
    ASSERT_TRUE(t->ReadRow(2, r));
    EXPECT_EQ(r.ObjectStyle.LineStyle(), 5);
    EXPECT_EQ(r.ObjectStyle.LineColor(), s.LineColor());
    EXPECT_EQ(r.ObjectStyle.LineWidth(), 3);
    ASSERT_TRUE(t->ReadRow(3, r));
    EXPECT_EQ(r.ObjectStyle.SymbolType(), 2);
    EXPECT_EQ(r.ObjectStyle.SymbolCharacter(), 40);
    EXPECT_EQ(r.ObjectStyle.SymbolVectorColor(), s.SymbolVectorColor());
    EXPECT_EQ(r.ObjectStyle.SymbolVectorSize(), 18);
    ASSERT_TRUE(t->ReadRow(4, r));
    EXPECT_EQ(r.ObjectStyle.TextFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(r.ObjectStyle.TextFontColor(), s.TextFontColor());
    EXPECT_TRUE(r.ObjectStyle.TextFontBold());
    EXPECT_TRUE(r.ObjectStyle.TextFontItalic());
    EXPECT_TRUE(r.ObjectStyle.TextFontUnderline());
}

// Deleted rows keep their numbers (and RowCount) until Pack, which renumbers the rest, objects
// kept whole in the side file included.
TEST(MapInfoTableWrite, DeletedRowsKeepRowCountUntilPack)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    GeometryData multi;
    multi.Type = FeatureType::MultiPoint;
    multi.Parts = {points({{1, 1}, {2, 2}, {3, 3}})};
    {
        auto t = MapInfoTable::Create(path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}},
                                      CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
        for (int i = 1; i <= 5; ++i)
            t->AddRow(record(i == 4 ? multi : symbolAt(i, i), {i * 10}));
        t->DeleteRow(2);
        t->DeleteRow(5);
        EXPECT_EQ(t->RowCount(), 5);
        Record r;
        EXPECT_FALSE(t->ReadRow(2, r));
        EXPECT_FALSE(t->ReadRow(5, r));
        EXPECT_THROW(t->DeleteRow(2), MapEngineError);
        EXPECT_THROW(t->UpdateRow(5, r), MapEngineError);
    }
    {
        auto t = MapInfoTable::Open(path, true);
        EXPECT_EQ(t->RowCount(), 5); // the deleted last row still counts
        Record r;
        EXPECT_FALSE(t->ReadRow(5, r));
        ASSERT_TRUE(t->ReadRow(4, r));
        EXPECT_EQ(r.Geometry.Type, FeatureType::MultiPoint);
        t->Pack();
        EXPECT_EQ(t->RowCount(), 3);
    }
    auto t = MapInfoTable::Open(path, false);
    ASSERT_EQ(t->RowCount(), 3);
    QList<int> values;
    Record r;
    for (int key = 1; key <= 3; ++key) {
        ASSERT_TRUE(t->ReadRow(key, r));
        values << r.Values[0].toInt();
    }
    EXPECT_EQ(values, QList<int>({10, 30, 40}));
    EXPECT_EQ(r.Geometry.Type, FeatureType::MultiPoint);
    EXPECT_EQ(r.Geometry.Parts[0].size(), 3);
    EXPECT_EQ(ogrFeatureCount(path), 3);
}

// One value of a row, read without its object, is the value ReadRow gives, for every field type,
// after reopening too; a deleted row gives none, a column past the fields a null value.
TEST(MapInfoTableWrite, ReadValueGivesTheValueOfTheRow)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("значения.tab"));
    {
        auto t = MapInfoTable::Create(path, everyFieldType(), planSystem());
        t->AddRow(record(symbolAt(5400100, 7100100),
                         {QStringLiteral("Первый"), 12.5, QDate(2024, 3, 1), 7, 3, 0.25, true}));
        t->AddRow(record(symbolAt(5400200, 7100200), {QStringLiteral("Удалённый"), 1.0}));
        t->AddRow(record(symbolAt(5400300, 7100300), {}));
        t->DeleteRow(2);
    }
    auto t = MapInfoTable::Open(path, true);
    for (int key : {1, 3}) {
        Record r;
        ASSERT_TRUE(t->ReadRow(key, r));
        for (int column = 0; column < everyFieldType().size(); ++column) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(key).arg(column).toStdString());
            QVariant v;
            ASSERT_TRUE(t->ReadValue(key, column, v));
            EXPECT_EQ(v, r.Values[column]);
        }
    }
    QVariant v = 1;
    EXPECT_TRUE(t->ReadValue(1, 99, v));
    EXPECT_FALSE(v.isValid());
    EXPECT_FALSE(t->ReadValue(2, 0, v));
    EXPECT_FALSE(t->ReadValue(4, 0, v));
}

// Coordinates keep four decimals and more when the table's BOUNDS come from its system; with
// the default plan bounds (±10,000 km) MapInfo's integer grid rounds them to about a centimetre.
TEST(MapInfoTableWrite, SystemBoundsKeepThePrecision)
{
    testsupport::ScratchDir dir;
    const Point p(5431234.5678, 7123456.1234);
    double errorTight = 0, errorWide = 0;
    for (bool tight : {true, false}) {
        const QString path = dir.file(tight ? QStringLiteral("tight.tab") : QStringLiteral("wide.tab"));
        {
            auto t = MapInfoTable::Create(path, {}, tight ? planSystem() : CoordSys());
            t->AddRow(record(symbolAt(p.X, p.Y)));
        }
        Record r;
        ASSERT_TRUE(MapInfoTable::Open(path, false)->ReadRow(1, r));
        const double e = std::max(std::abs(r.Geometry.Anchor.X - p.X), std::abs(r.Geometry.Anchor.Y - p.Y));
        (tight ? errorTight : errorWide) = e;
    }
    EXPECT_LT(errorTight, 5e-5);
    EXPECT_GT(errorWide, 1e-4);
}

// An object kept in the side file is used only while its row still holds the stand-in written
// with it: a row changed by another program shows what that program wrote.
TEST(MapInfoTableWrite, SideFileFollowsOnlyUnchangedRows)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    GeometryData multi;
    multi.Type = FeatureType::MultiPoint;
    multi.Parts = {points({{1, 1}, {2, 2}})};
    {
        auto t = MapInfoTable::Create(path, {}, CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
        t->AddRow(record(multi));
        t->AddRow(record(multi));
    }
    ASSERT_TRUE(QFileInfo::exists(MapInfoSideStore::PathFor(path)));
    {
        engine::RegisterGdalDrivers();
        auto* ds = static_cast<GDALDataset*>(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        ASSERT_NE(ds, nullptr);
        OGRLayer* l = ds->GetLayer(0);
        std::unique_ptr<OGRFeature> f(l->GetFeature(2));
        f->SetGeometryDirectly(new OGRPoint(7, 8));
        ASSERT_EQ(l->SetFeature(f.get()), OGRERR_NONE);
        GDALClose(ds);
    }
    auto t = MapInfoTable::Open(path, false);
    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::MultiPoint);
    ASSERT_TRUE(t->ReadRow(2, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Symbol);
    EXPECT_EQ(r.Geometry.Anchor, Point(7, 8));

    // A damaged side file leaves the rows as the table holds them.
    ASSERT_TRUE(
        testsupport::writeBytes(MapInfoSideStore::PathFor(path), QByteArray("VMG1\xff\xff\xff\x7f garbage")));
    t->Reload();
    ASSERT_TRUE(t->ReadRow(1, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Symbol);
    EXPECT_EQ(r.Geometry.Anchor, Point(1, 1));
}

// Creating over an existing table replaces it whole; a failed creation leaves it alone.
TEST(MapInfoTableWrite, CreateReplacesAnOldTableOnlyWhenItSucceeds)
{
    testsupport::ScratchDir dir;
    const QString path = copyTable(QStringLiteral("mapinfo/кварталы.tab"), dir.path());
    const QByteArray dat = testsupport::readBytes(path.chopped(3) + QStringLiteral("dat"));
    EXPECT_THROW(MapInfoTable::Create(path,
                                      {{QStringLiteral("a"), FieldType::Integer, 0, 0, false},
                                       {QStringLiteral("A"), FieldType::Integer, 0, 0, false}},
                                      planSystem()),
                 MapEngineError);
    EXPECT_EQ(testsupport::readBytes(path.chopped(3) + QStringLiteral("dat")), dat);
    EXPECT_EQ(MapInfoTable::Open(path, false)->RowCount(), 5);

    auto t =
        MapInfoTable::Create(path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}}, planSystem());
    EXPECT_EQ(t->RowCount(), 0);
    EXPECT_EQ(t->Fields().size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~vm*")}, QDir::Files).size(), 0);
}

// A batch brings the files up to date once at its end; a new table filled in a batch is written
// in one go, SmallInt and Logical columns and whole multipoints included.
TEST(MapInfoTableWrite, BatchWritesReachTheFilesAtTheEnd)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("пакет.tab"));
    GeometryData multi;
    multi.Type = FeatureType::MultiPoint;
    multi.Parts = {points({{5431000, 7123000}, {5431005, 7123005}})};
    auto t = MapInfoTable::Create(path, everyFieldType(), planSystem());
    t->BeginBatch();
    for (int i = 0; i < 200; ++i)
        t->AddRow(record(i == 150 ? multi : symbolAt(5431000 + i, 7123000),
                         {QStringLiteral("Запись %1").arg(i), i * 0.5, QDate(2024, 1, 1).addDays(i), i * 1000,
                          -i * 100, i / 8.0, i % 3 == 0}));
    EXPECT_EQ(t->RowCount(), 200);
    t->EndBatch();
    EXPECT_EQ(ogrFeatureCount(path), 200);
    EXPECT_TRUE(testsupport::readBytes(path).contains(" SmallInt "));

    auto reader = MapInfoTable::Open(path, false);
    ASSERT_EQ(reader->RowCount(), 200);
    Record r;
    for (int i : {0, 1, 150, 199}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader->ReadRow(i + 1, r));
        EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Запись %1").arg(i));
        EXPECT_DOUBLE_EQ(r.Values[1].toDouble(), i * 0.5);
        EXPECT_EQ(r.Values[2].toDate(), QDate(2024, 1, 1).addDays(i));
        EXPECT_EQ(r.Values[3].toInt(), i * 1000);
        EXPECT_EQ(r.Values[4].toInt(), -i * 100);
        EXPECT_DOUBLE_EQ(r.Values[5].toDouble(), i / 8.0);
        EXPECT_EQ(r.Values[6].toBool(), i % 3 == 0);
        EXPECT_EQ(r.Geometry.Type, i == 150 ? FeatureType::MultiPoint : FeatureType::Symbol);
    }

    // Writes after the batch go straight to the files again.
    t->DeleteRow(2);
    t->AddRow(record(symbolAt(5431000, 7123000), {QStringLiteral("ещё")}));
    reader->Reload();
    EXPECT_EQ(reader->RowCount(), 201);
    EXPECT_FALSE(reader->ReadRow(2, r));
    ASSERT_TRUE(reader->ReadRow(201, r));
    EXPECT_EQ(r.Values[0].toString(), QStringLiteral("ещё"));
}

// An object kept in the side file is written all or nothing: when the side file cannot be
// written, a new row goes again and a changed row is put back, in memory and in the files.
TEST(MapInfoTableWrite, ASideFileThatCannotBeWrittenLeavesNoHalfObject)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    auto t =
        MapInfoTable::Create(path, {{QStringLiteral("id"), FieldType::Integer, 0, 0, false}}, planSystem());
    auto points = [](double x) {
        GeometryData g;
        g.Type = FeatureType::MultiPoint;
        g.Parts << PointList{{x, 7123000}, {x + 10, 7123010}, {x + 20, 7123000}};
        return g;
    };
    const int key = t->AddRow(record(points(5431000), {1}));
    const QString side = MapInfoSideStore::PathFor(path);
    ASSERT_TRUE(QFile::exists(side));
    // A folder where the side file is to be written: every save of it fails.
    ASSERT_TRUE(QFile::remove(side));
    ASSERT_TRUE(QDir().mkdir(side));
    EXPECT_THROW(t->AddRow(record(points(5432000), {2})), MapEngineError);
    EXPECT_EQ(t->LiveRowCount(), 1);
    EXPECT_THROW(t->UpdateRow(key, record(points(5433000), {3})), MapEngineError);
    Record back;
    ASSERT_TRUE(t->ReadRow(key, back));
    EXPECT_EQ(back.Geometry.Parts, points(5431000).Parts);
    EXPECT_EQ(back.Values.value(0).toInt(), 1);
    t.reset();
    // The files hold the one first row, as it was.
    ASSERT_TRUE(QDir().rmdir(side));
    auto reopened = MapInfoTable::Open(path, false);
    EXPECT_EQ(reopened->LiveRowCount(), 1);
    Record row;
    ASSERT_TRUE(reopened->ReadRow(key, row));
    EXPECT_EQ(row.Values.value(0).toInt(), 1);
}

// A batch that adds many rows to a table (an eighth of what it held, at least 256) has the table
// written anew beside the old files, which it then replaces: every object kind, its style and its
// values come through, the rows before the batch included. A few rows, or a table holding deleted
// rows, are appended to the files in place.
TEST(MapInfoTableWrite, ManyRowsAddedInABatchRewriteTheTableWhole)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("дополнение.tab"));
    const QString map = dir.file(QStringLiteral("дополнение.map"));
    const QList<ObjectKind> kinds = objectKinds();
    const QList<FieldDef> fields = {{QStringLiteral("Имя"), FieldType::String, 30, 0, false},
                                    {QStringLiteral("Номер"), FieldType::Integer, 0, 0, false}};
    Style red;
    red.SetLineColor(0xff0000);
    red.SetLineWidth(3);
    // Row i: kind i % kinds, red every seventh row, its number as a value.
    auto rowOf = [&](int i) {
        Record r = record(kinds[i % kinds.size()].Geometry, {QStringLiteral("Запись %1").arg(i), i});
        if (i % 7 == 0)
            r.ObjectStyle = red;
        return r;
    };
    {
        // Bounds around the objects' coordinates.
        auto t =
            MapInfoTable::Create(path, fields, CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
        t->BeginBatch();
        for (int i = 0; i < 40; ++i)
            t->AddRow(rowOf(i));
        t->EndBatch();
    }
    const auto inode = [](const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    const auto expectRows = [&](int count) {
        auto reader = MapInfoTable::Open(path, false);
        ASSERT_EQ(reader->RowCount(), count);
        EXPECT_EQ(ogrFeatureCount(path), count);
        Record r;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(reader->ReadRow(i + 1, r));
            EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Запись %1").arg(i));
            EXPECT_EQ(r.Values[1].toInt(), i);
            const GeometryData expected = storedForm(kinds[i % kinds.size()].Geometry);
            EXPECT_EQ(r.Geometry.Type, expected.Type);
            expectSameCoordinates(r.Geometry, expected, 1e-4); // the table's integer grid
            EXPECT_EQ(r.Geometry.Caption, expected.Caption);
            if (i % 7 == 0 && expected.Type == FeatureType::Polyline) {
                EXPECT_EQ(r.ObjectStyle.LineColor(), 0xff0000);
                EXPECT_EQ(r.ObjectStyle.LineWidth(), 3);
            }
        }
    };

    auto t = MapInfoTable::Open(path, true);
    // A few rows: appended in place.
    qulonglong before = inode(map);
    t->BeginBatch();
    for (int i = 40; i < 50; ++i)
        t->AddRow(rowOf(i));
    t->EndBatch();
    EXPECT_EQ(inode(map), before);
    expectRows(50);

    // Many rows: the table is written anew, and what the batch added before it knew is kept too.
    t->BeginBatch();
    for (int i = 50; i < 350; ++i)
        t->AddRow(rowOf(i));
    EXPECT_EQ(t->RowCount(), 350);
    EXPECT_EQ(inode(map), before) << "nothing replaced before the batch ends";
    t->EndBatch();
    EXPECT_NE(inode(map), before);
    expectRows(350);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~vm*")}, QDir::Files).size(), 0);

    // Writes after the batch go straight to the files again; a table with a deleted row keeps it,
    // so its many rows are added in a copy of the files that replaces them when the batch ends.
    t->DeleteRow(3);
    before = inode(map);
    t->BeginBatch();
    for (int i = 350; i < 700; ++i)
        t->AddRow(rowOf(i));
    EXPECT_EQ(inode(map), before) << "nothing replaced before the batch ends";
    t->EndBatch();
    EXPECT_NE(inode(map), before);
    auto reader = MapInfoTable::Open(path, false);
    EXPECT_EQ(reader->RowCount(), 700);
    EXPECT_FALSE(reader->IsLive(3));
    Record r;
    ASSERT_TRUE(reader->ReadRow(700, r));
    EXPECT_EQ(r.Values[1].toInt(), 699);
}

// A batch of many writes to a table too large to be written anew for them goes on in a copy of
// the files in memory: until the batch ends the files hold a whole table (the rows written before
// the copy was taken), then the copy replaces them. Every object kind, side entries, a rewritten
// and a deleted row, the rows' keys and the deleted rows before the batch come through; the next
// write goes to the files in place again.
TEST(MapInfoTableWrite, ManyWritesToALargeTableGoOnInACopyThatReplacesTheFiles)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("большая.tab"));
    const QString map = dir.file(QStringLiteral("большая.map"));
    const QList<ObjectKind> kinds = objectKinds();
    auto rowOf = [&](int i) {
        return record(kinds[i % kinds.size()].Geometry, {QStringLiteral("Запись %1").arg(i), i});
    };
    const int before = 3000, added = 300; // 300 writes stay below an eighth of 3,000 rows
    makeSymbolTable(path, before);
    const auto inode = [](const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    auto t = MapInfoTable::Open(path, true);
    t->DeleteRow(7);
    const qulonglong old = inode(map);
    ageFile(map);
    t->BeginBatch();
    for (int i = before; i < before + added; ++i)
        ASSERT_EQ(t->AddRow(rowOf(i)), i + 1);
    t->UpdateRow(10, record(symbolAt(-5, -5), {QStringLiteral("Правка"), -1}));
    t->DeleteRow(20);
    EXPECT_EQ(inode(map), old) << "nothing replaced before the batch ends";
    {
        // The files hold a whole table meanwhile: the rows up to the copy.
        auto reader = MapInfoTable::Open(path, false);
        EXPECT_GE(reader->RowCount(), before);
        EXPECT_LT(reader->RowCount(), before + added);
        EXPECT_FALSE(reader->IsLive(7));
        EXPECT_TRUE(reader->IsLive(20));
    }
    t->EndBatch();
    EXPECT_NE(inode(map), old);
    EXPECT_GT(mtime(map), 1000000000) << "other views notice the change";
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~vm*")}, QDir::Files).size(), 0);

    const auto expectRows = [&](int count) {
        auto reader = MapInfoTable::Open(path, false);
        ASSERT_EQ(reader->RowCount(), count);
        EXPECT_EQ(ogrFeatureCount(path), count - 2);
        EXPECT_FALSE(reader->IsLive(7));
        EXPECT_FALSE(reader->IsLive(20));
        Record r;
        ASSERT_TRUE(reader->ReadRow(10, r));
        EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Правка"));
        expectSameCoordinates(r.Geometry, symbolAt(-5, -5), 1e-4);
        ASSERT_TRUE(reader->ReadRow(11, r));
        EXPECT_EQ(r.Values[1].toInt(), 10);
        for (int i = before; i < before + added; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(reader->ReadRow(i + 1, r));
            EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Запись %1").arg(i));
            EXPECT_EQ(r.Values[1].toInt(), i);
            const GeometryData expected = storedForm(kinds[i % kinds.size()].Geometry);
            EXPECT_EQ(r.Geometry.Type, expected.Type);
            EXPECT_EQ(r.Geometry.Members.size(), expected.Members.size());
            expectSameCoordinates(r.Geometry, expected, 1e-4);
            EXPECT_EQ(r.Geometry.Caption, expected.Caption);
            EXPECT_EQ(r.Geometry.TextPosition, expected.TextPosition);
        }
    };
    expectRows(before + added);

    // The next write goes to the files in place.
    const qulonglong replaced = inode(map);
    t->AddRow(rowOf(before + added));
    EXPECT_EQ(inode(map), replaced);
    expectRows(before + added + 1);
}

// A program killed in the middle of such a batch leaves a whole table behind: the rows it held,
// and those the batch wrote before the copy was taken, each readable through GDAL.
TEST(MapInfoTableWrite, AKillInsideABatchOfManyWritesLeavesAWholeTable)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("прерванная.tab"));
    const int before = 3000, added = 300;
    makeSymbolTable(path, before);
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELDMARK_TEST_ROLE"), QStringLiteral("batch-writer"));
    env.insert(QStringLiteral("VELDMARK_TEST_ROLE_ARG"), path + u'|' + QString::number(added));
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(writer.waitForStarted(30000));
    const QDeadlineTimer deadline(120000); // only decides how long a failing test takes
    while (!writer.canReadLine() && writer.state() == QProcess::Running && !deadline.hasExpired())
        writer.waitForReadyRead(100);
    ASSERT_EQ(writer.readLine().trimmed(), QByteArray("ready"));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30000));

    auto reader = MapInfoTable::Open(path, false);
    const int rows = reader->RowCount();
    EXPECT_GE(rows, before);
    EXPECT_LT(rows, before + added);
    EXPECT_EQ(ogrFeatureCount(path), rows);
    Record r;
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader->ReadRow(i + 1, r));
        EXPECT_EQ(r.Values[1].toInt(), i);
        EXPECT_EQ(r.Geometry.Type, FeatureType::Symbol);
    }
}

// So does a batch that rewrites many rows: the new objects, styles and values reach the files
// with the table written anew.
TEST(MapInfoTableWrite, ManyRowsRewrittenInABatchRewriteTheTableWhole)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("правка.tab"));
    const QString map = dir.file(QStringLiteral("правка.map"));
    // Kinds GDAL rewrites in place too (the first rows of a batch still go to it one by one).
    QList<ObjectKind> kinds;
    for (const ObjectKind& k : objectKinds())
        if (QLatin1String(k.Name) == "region" || QLatin1String(k.Name) == "polyline of two sections" ||
            QLatin1String(k.Name) == "symbol" || QLatin1String(k.Name) == "text, centre")
            kinds << k;
    ASSERT_EQ(kinds.size(), 4);
    const QList<FieldDef> fields = {{QStringLiteral("Имя"), FieldType::String, 30, 0, false}};
    // Row i after `round` rewrites: kind i % kinds moved by `round` in X, its name and round.
    auto rowOf = [&](int i, int round) {
        GeometryData g = kinds[i % kinds.size()].Geometry;
        const auto move = [round](PointList& l) {
            for (Point& p : l)
                p.X += round;
        };
        for (PointList& part : g.Parts)
            move(part);
        for (GeometryData& m : g.Members)
            for (PointList& part : m.Parts)
                move(part);
        g.Anchor.X += round;
        Record r = record(g, {QStringLiteral("Запись %1.%2").arg(i).arg(round)});
        if (round > 0 && i % 5 == 0)
            r.ObjectStyle.SetLineColor(0x00ff00);
        return r;
    };
    {
        auto t =
            MapInfoTable::Create(path, fields, CoordSys::NonEarth(7, Rectangle(-1000, -1000, 1000, 1000)));
        t->BeginBatch();
        for (int i = 0; i < 300; ++i)
            t->AddRow(rowOf(i, 0));
        t->EndBatch();
    }
    const auto inode = [](const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    const auto expectRows = [&](const QList<int>& Rounds) {
        auto reader = MapInfoTable::Open(path, false);
        ASSERT_EQ(reader->RowCount(), 300);
        Record r;
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(reader->ReadRow(i + 1, r));
            const Record expected = rowOf(i, Rounds[i]);
            EXPECT_EQ(r.Values[0].toString(), expected.Values[0].toString());
            expectSameCoordinates(r.Geometry, storedForm(expected.Geometry), 1e-4);
            if (expected.Geometry.Type == FeatureType::Polyline)
                EXPECT_EQ(r.ObjectStyle.LineColor(), expected.ObjectStyle.LineColor());
        }
    };

    auto t = MapInfoTable::Open(path, true);
    QList<int> rounds(300, 0);
    const qulonglong before = inode(map);
    t->BeginBatch();
    for (int i = 0; i < 300; ++i)
        t->UpdateRow(i + 1, rowOf(i, rounds[i] = 2));
    EXPECT_EQ(inode(map), before) << "nothing replaced before the batch ends";
    t->EndBatch();
    EXPECT_NE(inode(map), before);
    expectRows(rounds);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~vm*")}, QDir::Files).size(), 0);
}

// A batch told that it will write about as many rows as the table holds writes the table anew from
// its first row (the files are replaced at its end, the rows come through); told of a few, or told
// nothing, it rewrites those rows in place.
TEST(MapInfoTableWrite, ABatchExpectingManyWritesRewritesTheTableFromItsFirstRow)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("ожидание.tab"));
    const QString map = dir.file(QStringLiteral("ожидание.map"));
    const QList<FieldDef> fields = {{QStringLiteral("Имя"), FieldType::String, 30, 0, false}};
    auto rowOf = [](int i, int round) {
        const double x = i * 10 + round;
        return record(region({{{x, 0}, {x + 5, 0}, {x + 5, 5}, {x, 5}}}),
                      {QStringLiteral("Запись %1.%2").arg(i).arg(round)});
    };
    {
        auto t = MapInfoTable::Create(path, fields,
                                      CoordSys::NonEarth(7, Rectangle(-10000, -10000, 10000, 10000)));
        t->BeginBatch();
        for (int i = 0; i < 300; ++i)
            t->AddRow(rowOf(i, 0));
        t->EndBatch();
    }
    const auto inode = [](const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    QList<int> rounds(300, 0);
    struct Case {
        const char* Name;
        int Expected; // 0: no hint
        bool Replaced;
    };
    const Case cases[] = {{"no hint", 0, false}, {"a few", 10, false}, {"every row", 300, true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ++round;
        auto t = MapInfoTable::Open(path, true);
        const qulonglong before = inode(map);
        t->BeginBatch();
        if (c.Expected > 0)
            t->ExpectWrites(c.Expected);
        for (int i = 0; i < 10; ++i)
            t->UpdateRow(i + 1, rowOf(i, rounds[i] = round));
        t->EndBatch();
        t.reset();
        EXPECT_EQ(inode(map) != before, c.Replaced);
        auto reader = MapInfoTable::Open(path, false);
        ASSERT_EQ(reader->RowCount(), 300);
        EXPECT_EQ(ogrFeatureCount(path), 300);
        Record r;
        for (int i = 0; i < 300; i += 7) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(reader->ReadRow(i + 1, r));
            const Record expected = rowOf(i, rounds[i]);
            EXPECT_EQ(r.Values[0].toString(), expected.Values[0].toString());
            expectSameCoordinates(r.Geometry, storedForm(expected.Geometry), 1e-4);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~vm*")}, QDir::Files).size(), 0);
}

// A table that holds no rows when a batch begins (made earlier, opened from its files) is filled as
// one just made: its rows wait in memory and the files are written anew once, when the batch ends,
// and read back as the rows kept; a table holding a row takes a few more in place.
TEST(MapInfoTableWrite, ABatchIntoATableWithoutRowsWritesItInOneGo)
{
    const auto inode = [](const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    auto rowOf = [](int i) {
        const double x = 5400000 + i * 10;
        return record(region({{{x, 7100000}, {x + 5, 7100000}, {x + 5, 7100005}, {x, 7100005}}}),
                      {QStringLiteral("Ділянка %1").arg(i), i});
    };
    struct Case {
        const char* Name;
        int RowsBefore;
        bool Replaced;
    };
    const Case cases[] = {{"no rows", 0, true}, {"one row", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::ScratchDir dir;
        const QString path = dir.file(QStringLiteral("порожня.tab"));
        const QString map = dir.file(QStringLiteral("порожня.map"));
        {
            auto made = MapInfoTable::Create(path, nameAndNumber(), planSystem());
            for (int i = 0; i < c.RowsBefore; ++i)
                made->AddRow(rowOf(i));
        }
        auto t = MapInfoTable::Open(path, true);
        ASSERT_EQ(t->RowCount(), c.RowsBefore);
        const qulonglong before = inode(map);
        t->BeginBatch();
        for (int i = c.RowsBefore; i < 20; ++i)
            t->AddRow(rowOf(i));
        if (c.Replaced)
            EXPECT_EQ(ogrFeatureCount(path), 0) << "nothing written before the batch ends";
        t->EndBatch();
        EXPECT_EQ(inode(map) != before, c.Replaced);
        EXPECT_TRUE(t->MatchesFiles());
        EXPECT_EQ(ogrFeatureCount(path), 20);
        auto reader = MapInfoTable::Open(path, false);
        ASSERT_EQ(reader->RowCount(), 20);
        Record r;
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(reader->ReadRow(i + 1, r));
            EXPECT_EQ(r.Values[0].toString(), QStringLiteral("Ділянка %1").arg(i));
            EXPECT_EQ(r.Values[1].toInt(), i);
            expectSameCoordinates(r.Geometry, storedForm(rowOf(i).Geometry), 1e-4);
        }
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~vm*")}, QDir::Files).size(), 0);
    }
}

// Texts and points added in small groups to a table that is read again between the writes (as a
// window does after each change) all reach the files: GDAL's writer must not add rows through a
// handle that has read the table through.
TEST(MapInfoTableWrite, TextsAndPointsAddedBetweenReloadsAllReachTheFiles)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("точки.tab"));
    MapInfoTable::Create(path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}},
                         CoordSys::NonEarth(7, Rectangle(-1000, -1000, 9000, 9000)));
    auto t = MapInfoTable::Open(path, true);
    const int rows = 60;
    for (int i = 0; i < rows; ++i) {
        GeometryData g = symbolAt(i * 1.5, i * 0.7);
        if ((i / 4) % 2 == 1) {
            g.Type = FeatureType::Text;
            g.Caption = QString::number(i);
            g.TextHeight = 44;
        }
        ASSERT_NO_THROW(t->AddRow(record(g, {i}))) << "row " << i;
        t->Reload();
    }
    EXPECT_EQ(ogrFeatureCount(path), rows);
    auto reader = MapInfoTable::Open(path, false);
    ASSERT_EQ(reader->RowCount(), rows);
    Record r;
    ASSERT_TRUE(reader->ReadRow(rows, r));
    EXPECT_EQ(r.Values[0].toInt(), rows - 1);
    ASSERT_TRUE(reader->ReadRow(48, r));
    EXPECT_EQ(r.Geometry.Type, FeatureType::Text);
    EXPECT_EQ(r.Geometry.Caption, QStringLiteral("47"));
}

// Whole tables are built in memory and then written out file by file: the files are those GDAL
// writes straight to disk, byte for byte.
TEST(MapInfoTableWrite, ATableBuiltInMemoryIsTheTableBuiltOnDisk)
{
    testsupport::ScratchDir dir;
    QDir().mkpath(dir.file("memory"));
    QDir().mkpath(dir.file("disk"));
    const QList<FieldDef> fields = everyFieldType();
    const auto fill = [](OGRLayer* layer) {
        const char* objects[][2] = {
            {"POLYGON ((5400100 7100100,5400100 7100200,5400200 7100200,5400100 7100100))",
             "PEN(w:2px,c:#ff0000,id:\"mapinfo-pen-2,ogr-pen-0\");BRUSH(fc:#00ff00,bc:#ffffff,id:\"mapinfo-"
             "brush-5\")"},
            {"LINESTRING (5400000 7100000,5400300 7100300,5400350 7100100)", nullptr},
            {"POINT (5400500 7100500)", "SYMBOL(c:#0000ff,s:12pt,id:\"mapinfo-sym-35,ogr-sym-10\")"},
            {"POINT (5400600 7100600)", "LABEL(f:\"Arial\",s:20g,t:\"Надпись\",a:30,c:#000000)"},
        };
        for (int i = 0; i < 400; ++i) {
            OGRFeature f(layer->GetLayerDefn());
            f.SetField(0, QStringLiteral("Запись %1").arg(i).toUtf8().constData());
            f.SetField(1, i * 1.5);
            f.SetField(3, i);
            OGRGeometry* g = nullptr;
            OGRGeometryFactory::createFromWkt(objects[i % 4][0], nullptr, &g);
            f.SetGeometryDirectly(g);
            if (objects[i % 4][1])
                f.SetStyleString(objects[i % 4][1]);
            ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
        }
    };
    mapinfo::createTable(dir.file("memory/t.tab"), fields, planSystem(), fill, mapinfo::kNewTableCharset,
                         true);
    mapinfo::createTable(dir.file("disk/t.tab"), fields, planSystem(), fill, mapinfo::kNewTableCharset,
                         false);
    const QStringList files = QDir(dir.file("disk")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QDir(dir.file("memory")).entryList(QDir::Files, QDir::Name));
    EXPECT_TRUE(files.contains(QStringLiteral("t.map")));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile memory(dir.file("memory/" + name)), disk(dir.file("disk/" + name));
        ASSERT_TRUE(memory.open(QIODevice::ReadOnly) && disk.open(QIODevice::ReadOnly));
        EXPECT_TRUE(memory.readAll() == disk.readAll());
    }
    EXPECT_EQ(ogrFeatureCount(dir.file("memory/t.tab")), 400);
}

// GDAL's MapInfo writer (3.6) breaks a table in this layout: numbered points of a catalogue (texts
// and symbols, 18 a plot, added one by one to an open table) where a text is written again and
// then symbols in later blocks are moved. The text strings of rows nobody wrote were overwritten,
// and the table no longer read. The rows written, and every other row, read back.
TEST(MapInfoTableWrite, ATextWrittenAgainBeforeMovedSymbolsLeavesEveryRowReadable)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("точки.tab"));
    const int plots = 1000;
    const NumberedPoints points = addNumberedPoints(path, plots);

    auto t = MapInfoTable::Open(path, true);
    std::vector<int> written;
    Record r;
    ASSERT_TRUE(t->ReadRow(points.RowOf(598, 6), r));
    t->UpdateRow(points.RowOf(598, 6), r); // the text as it was
    written.push_back(points.RowOf(598, 6));
    // Corner 4 of the land use and of the restriction, moved 1 m east, in plots along a row.
    for (int plot : {598, 640, 642, 644, 646, 648, 690, 692})
        for (int index : {13, 17}) {
            if (plot == 598 && index == 17)
                continue;
            ASSERT_TRUE(t->ReadRow(points.RowOf(plot, index), r));
            r.Geometry.Anchor.X += 1;
            t->UpdateRow(points.RowOf(plot, index), r);
            written.push_back(points.RowOf(plot, index));
        }
    t.reset();

    std::unique_ptr<MapInfoTable> fresh;
    ASSERT_NO_THROW(fresh = MapInfoTable::Open(path, false));
    ASSERT_EQ(fresh->RowCount(), points.Rows);
    ASSERT_TRUE(fresh->ReadRow(points.RowOf(598, 6), r));
    EXPECT_EQ(r.Geometry.Caption, QString::number(points.RowOf(598, 6)));
    ASSERT_TRUE(fresh->ReadRow(points.RowOf(640, 13), r));
    const std::vector<Point> c = NumberedPoints::Corners(640);
    EXPECT_NEAR(r.Geometry.Anchor.X, c[3].X + 1, 1e-6);
    EXPECT_NEAR(r.Geometry.Anchor.Y, c[3].Y, 1e-6);
}

// Rows added, rewritten (moved or as they were) and deleted in a seeded order through one open
// table, texts and symbols mixed, every write brought to the files at once. GDAL's writer broke
// such a table whenever a handle that had written went on to rewrite or delete a row, texts or
// not (rows lost, "Failed reading text string"). Every row reads back from the files as the
// table held it.
TEST(MapInfoTableWrite, RowsAddedRewrittenAndDeletedInAnyOrderAllReadBackAsWritten)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("точки.tab"));
    const int plots = 200;
    const NumberedPoints points = addNumberedPoints(path, plots);

    auto t = MapInfoTable::Open(path, true);
    std::mt19937 random(20261214);
    const auto uniform = [&](double from, double to) {
        return from + (to - from) * double(random() - random.min()) / double(random.max() - random.min());
    };
    int n = 100000;
    int added = 0, rewritten = 0, deleted = 0;
    for (int op = 0; op < 1000; ++op) {
        const double kind = uniform(0, 1);
        if (kind < 0.6) {
            const std::vector<Point> c = NumberedPoints::Corners(int(random() % unsigned(plots)));
            const Point at = c[random() % c.size()];
            GeometryData g = symbolAt(at.X + uniform(-2, 2), at.Y + uniform(-2, 2));
            if (uniform(0, 1) < 0.45) {
                g.Type = FeatureType::Text;
                g.Caption = QString::number(n + 1);
                g.TextHeight = 2;
            }
            ASSERT_NO_THROW(t->AddRow(record(g, {++n}))) << "write " << op;
            ++added;
            continue;
        }
        const int key = 1 + int(random() % unsigned(t->RowCount()));
        Record r;
        if (!t->ReadRow(key, r))
            continue; // deleted
        if (kind < 0.95) {
            if (uniform(0, 1) < 0.7)
                r.Geometry.Anchor =
                    Point(r.Geometry.Anchor.X + uniform(-3, 3), r.Geometry.Anchor.Y + uniform(-3, 3));
            ASSERT_NO_THROW(t->UpdateRow(key, r)) << "write " << op;
            ++rewritten;
        } else {
            ASSERT_NO_THROW(t->DeleteRow(key)) << "write " << op;
            ++deleted;
        }
    }
    ASSERT_GT(added, 500);
    ASSERT_GT(rewritten, 250);
    ASSERT_GT(deleted, 20);

    std::unique_ptr<MapInfoTable> fresh;
    ASSERT_NO_THROW(fresh = MapInfoTable::Open(path, false));
    ASSERT_EQ(fresh->RowCount(), points.Rows + added);
    int live = 0;
    for (int key = 1; key <= t->RowCount(); ++key) {
        Record want, got;
        const bool kept = t->ReadRow(key, want);
        ASSERT_EQ(fresh->ReadRow(key, got), kept) << "row " << key;
        if (!kept)
            continue;
        ++live;
        EXPECT_EQ(got.Geometry.Type, want.Geometry.Type) << "row " << key;
        EXPECT_EQ(got.Geometry.Caption, want.Geometry.Caption) << "row " << key;
        // A text's anchor comes back from its box, within a step or two of the table's grid.
        EXPECT_NEAR(got.Geometry.Anchor.X, want.Geometry.Anchor.X, 1e-3) << "row " << key;
        EXPECT_NEAR(got.Geometry.Anchor.Y, want.Geometry.Anchor.Y, 1e-3) << "row " << key;
        EXPECT_EQ(got.Values.value(0), want.Values.value(0)) << "row " << key;
    }
    EXPECT_EQ(live, points.Rows + added - deleted);
}

// A table written row by row opens GDAL's handle again before most writes, and keeps the charset
// it read from the .tab while that file stays as it was. A header changed on disk between two
// writes is read again: the table written anew declares the charset the header declares now.
TEST(MapInfoTableWrite, ACharsetChangedOnDiskBetweenWritesIsReadAgain)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.tab"));
    MapInfoTable::Create(path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}}, planSystem());
    auto t = MapInfoTable::Open(path, true);
    t->AddRow(record(symbolAt(5400100, 7100100), {1}));
    t->AddRow(record(symbolAt(5400200, 7100200), {2}));
    t->UpdateRow(1, record(symbolAt(5400150, 7100100), {1})); // the handle has written
    ASSERT_EQ(MapInfoTabHeader::ReadCharset(path), QByteArray("WindowsCyrillic"));
    MapInfoTabHeader::SetCharset(path, "WindowsLatin1");
    t->DeleteRow(2); // through a handle opened again
    t->Pack();       // the table written anew
    EXPECT_EQ(MapInfoTabHeader::ReadCharset(path), QByteArray("WindowsLatin1"));
    auto reader = MapInfoTable::Open(path, false);
    ASSERT_EQ(reader->RowCount(), 1);
    Record r;
    ASSERT_TRUE(reader->ReadRow(1, r));
    EXPECT_EQ(r.Values.value(0).toInt(), 1);
    EXPECT_NEAR(r.Geometry.Anchor.X, 5400150, 1e-6);
}

namespace {

// The records of a .dat: what follows its header (its length in bytes 8 and 9).
QByteArray records(const QByteArray& dat)
{
    const int header = dat.size() > 10 ? uchar(dat[8]) | uchar(dat[9]) << 8 : 0;
    return dat.mid(header);
}

} // namespace

// A table written whole (a batch of many rows) holds its texts as GDAL's own recoding writes them:
// its .tab and the records of its .dat are byte for byte those of the same rows written one by one
// through GDAL; GDAL reads the names and texts back, cut at the field's width, the letters the
// code page lacks left out. A "Neutral" table keeps its charset and CP1251 bytes.
TEST(MapInfoTableWrite, ATableWrittenWholeHoldsItsTextsAsGdalWritesThem)
{
    const QList<FieldDef> fields = {{QStringLiteral("Кадастровый номер"), FieldType::String, 12, 0, false},
                                    {QStringLiteral("Їжак"), FieldType::String, 40, 0, false},
                                    {QStringLiteral("Ёмкость"), FieldType::Integer, 0, 0, false}};
    const QStringList texts = {QStringLiteral("Ділянка №1"),     QStringLiteral("очень длинное имя участка"),
                               QStringLiteral("а中б😀в\u0098г€"), QString(),
                               QStringLiteral("ASCII only"),     QStringLiteral("ЁёЇїІіЄєҐґ")};
    // What the files keep of a text: the field's width, then the letters CP1251 has (a "Neutral"
    // table, whose texts the program itself puts in CP1251, keeps a "?" for each other one).
    QByteArray charset;
    const auto kept = [&](QString s, int width) {
        s.truncate(width);
        if (charset == "Neutral")
            return Cp1251Decode(Cp1251Encode(s)).remove(QChar(0x98));
        QString out;
        for (const QChar c : s)
            if (c.unicode() != 0x98 && Cp1251Encode(QString(c)) != "?")
                out += c;
        return out;
    };
    constexpr int rows = 300;
    const auto valuesOf = [&](int i) {
        return QList<QVariant>{texts[i % texts.size()], texts[(i + 1) % texts.size()], i};
    };
    const auto fill = [&](const QString& path, const QByteArray& charset, bool whole) {
        MapInfoTable::Create(path, fields, planSystem());
        if (charset != "WindowsCyrillic")
            MapInfoTabHeader::SetCharset(path, charset);
        auto t = MapInfoTable::Open(path, true);
        if (whole) {
            t->BeginBatch();
            t->ExpectWrites(rows);
        }
        for (int i = 0; i < rows; ++i)
            t->AddRow(record(symbolAt(5400000 + 10 * i, 7100000 + 10 * i), valuesOf(i)));
        if (whole)
            t->EndBatch();
    };
    // A table named by a Windows user in capitals is written as well (GDAL names its files in
    // lower case then).
    for (const auto& [c, name] : {std::pair{QByteArray("WindowsCyrillic"), QStringLiteral("целиком.tab")},
                                  std::pair{QByteArray("Neutral"), QStringLiteral("целиком.tab")},
                                  std::pair{QByteArray("WindowsCyrillic"), QStringLiteral("ЦЕЛИКОМ.TAB")}}) {
        charset = c;
        SCOPED_TRACE(charset.toStdString());
        SCOPED_TRACE(name.toStdString());
        testsupport::ScratchDir dir;
        const QString whole = dir.file(name);
        fill(whole, charset, true);
        const QByteArray tab =
            testsupport::readBytes(MapInfoTabHeader::Companion(whole, QStringLiteral("tab")));
        EXPECT_TRUE(tab.contains("Charset \"" + charset + "\"")) << tab.toStdString();
        EXPECT_TRUE(tab.contains(Cp1251Encode(QStringLiteral("    Кадастровый_номер Char (12) ;"))))
            << tab.toStdString();
        if (charset == "WindowsCyrillic") {
            const QString byRow = dir.file(QStringLiteral("построчно.tab"));
            fill(byRow, charset, false);
            EXPECT_EQ(tab, testsupport::readBytes(byRow));
            const QByteArray dat =
                testsupport::readBytes(MapInfoTabHeader::Companion(whole, QStringLiteral("dat")));
            EXPECT_EQ(records(dat),
                      records(testsupport::readBytes(dir.file(QStringLiteral("построчно.dat")))));
            ASSERT_GT(records(dat).size(), 0);
            EXPECT_TRUE(dat.contains(Cp1251Encode(QStringLiteral("очень длинно")))) << "CP1251 bytes";

            // GDAL's own reading.
            RegisterGdalDrivers();
            GDALDataset* ds = static_cast<GDALDataset*>(
                GDALOpenEx(whole.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
            ASSERT_NE(ds, nullptr);
            OGRLayer* layer = ds->GetLayer(0);
            ASSERT_EQ(layer->GetLayerDefn()->GetFieldCount(), 3);
            EXPECT_STREQ(layer->GetLayerDefn()->GetFieldDefn(0)->GetNameRef(), "Кадастровый_номер");
            // GDAL names fields with letters only from 0xC0 on (its own rule, whoever writes).
            EXPECT_STREQ(layer->GetLayerDefn()->GetFieldDefn(1)->GetNameRef(), "_жак");
            EXPECT_STREQ(layer->GetLayerDefn()->GetFieldDefn(2)->GetNameRef(), "_мкость");
            int read = 0;
            for (OGRFeature* f; (f = layer->GetNextFeature()) != nullptr; OGRFeature::DestroyFeature(f)) {
                const int i = f->GetFieldAsInteger(2);
                EXPECT_EQ(QString::fromUtf8(f->GetFieldAsString(0)), kept(texts[i % texts.size()], 12)) << i;
                EXPECT_EQ(QString::fromUtf8(f->GetFieldAsString(1)), kept(texts[(i + 1) % texts.size()], 40))
                    << i;
                ++read;
            }
            GDALClose(ds);
            EXPECT_EQ(read, rows);
        }
        auto back = MapInfoTable::Open(whole, false);
        ASSERT_EQ(back->RowCount(), rows);
        EXPECT_EQ(back->Fields()[0].Name, QStringLiteral("Кадастровый_номер"));
        for (int key = 1; key <= rows; ++key) {
            Record r;
            ASSERT_TRUE(back->ReadRow(key, r));
            const QList<QVariant> given = valuesOf(key - 1);
            EXPECT_EQ(r.Values.value(0).toString(), kept(given[0].toString(), 12)) << key;
            EXPECT_EQ(r.Values.value(1).toString(), kept(given[1].toString(), 40)) << key;
            EXPECT_EQ(r.Values.value(2).toInt(), key - 1);
        }
    }
}

// A table written whole whose text objects have captions beyond ASCII holds them, its values and
// the boxes of its texts as GDAL's own recoding writes them: GDAL reads back every row of it as it
// reads the same rows written one by one, its .tab and the records of its .dat are byte for byte
// theirs, and the rows in memory are those the table written row by row keeps and a fresh load
// gives. Cyrillic captions and field names
// in ASCII go to GDAL in a form it turns into CP1251 without iconv; a caption with a letter of three
// UTF-8 bytes or a Cyrillic field name takes GDAL's recoding.
TEST(MapInfoTableWrite, TextsBeyondAsciiWrittenWholeAreThoseGdalWritesRowByRow)
{
    struct Case {
        const char* Name;
        QString Field;
        QString Caption;
    };
    const Case cases[] = {
        {"Cyrillic captions", QStringLiteral("name"), QStringLiteral("Ділянка ЁёЇїІіЄєҐґ")},
        {"a caption with No.", QStringLiteral("name"), QStringLiteral("Ділянка №1")},
        {"a Cyrillic field name", QStringLiteral("имя"), QStringLiteral("Ділянка")},
    };
    constexpr int rows = 300;
    const QStringList values = {QStringLiteral("Петренко"), QStringLiteral("ASCII"),
                                QStringLiteral("а中б😀в\u0098г€"), QString(),
                                QStringLiteral("очень длинное имя участка")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<FieldDef> fields = {{c.Field, FieldType::String, 20, 0, false},
                                        {QStringLiteral("n"), FieldType::Integer, 0, 0, false}};
        const auto row = [&](int i) {
            GeometryData g;
            g.Type = FeatureType::Text;
            g.Anchor = Point(5400500 + 10.123 * i, 7100500 + 7.77 * i);
            g.Caption = c.Caption.left(1 + i % int(c.Caption.size()));
            g.TextAngle = (i * 37) % 360;
            g.TextHeight = 2.5 + i % 3;
            return record(g, {values[i % values.size()], i});
        };
        const auto fill = [&](const QString& path, bool whole) {
            auto t = MapInfoTable::Create(path, fields, planSystem());
            if (whole)
                t->BeginBatch();
            for (int i = 0; i < rows; ++i)
                t->AddRow(row(i));
            if (whole)
                t->EndBatch();
            return t;
        };
        testsupport::ScratchDir dir;
        const QString whole = dir.file(QStringLiteral("целиком.tab")),
                      byRow = dir.file(QStringLiteral("rows.tab"));
        const auto t = fill(whole, true);
        const auto byRowTable = fill(byRow, false);
        EXPECT_EQ(testsupport::readBytes(whole), testsupport::readBytes(byRow));
        const QByteArray dat = testsupport::readBytes(dir.file(QStringLiteral("целиком.dat")));
        EXPECT_EQ(records(dat), records(testsupport::readBytes(dir.file(QStringLiteral("rows.dat")))));
        EXPECT_TRUE(dat.contains(Cp1251Encode(QStringLiteral("Петренко")))) << "CP1251 bytes";

        // GDAL's own reading of both.
        RegisterGdalDrivers();
        const auto open = [](const QString& path) {
            return static_cast<GDALDataset*>(
                GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        };
        GDALDataset* a = open(whole);
        GDALDataset* b = open(byRow);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        int read = 0, cyrillic = 0;
        for (int key = 1; key <= rows; ++key) {
            SCOPED_TRACE(key);
            OGRFeature* fa = a->GetLayer(0)->GetFeature(key);
            OGRFeature* fb = b->GetLayer(0)->GetFeature(key);
            if (fa != nullptr && fb != nullptr) {
                EXPECT_STREQ(fa->GetFieldAsString(0), fb->GetFieldAsString(0));
                EXPECT_EQ(fa->GetFieldAsInteger(1), key - 1);
                EXPECT_STREQ(fa->GetStyleString(), fb->GetStyleString());
                ASSERT_NE(fa->GetGeometryRef(), nullptr);
                EXPECT_TRUE(fa->GetGeometryRef()->Equals(fb->GetGeometryRef()));
                cyrillic += QString::fromUtf8(fa->GetStyleString()).contains(QStringLiteral("Ді")) ? 1 : 0;
                ++read;
            }
            OGRFeature::DestroyFeature(fa);
            OGRFeature::DestroyFeature(fb);
        }
        GDALClose(a);
        GDALClose(b);
        EXPECT_EQ(read, rows);
        EXPECT_GT(cyrillic, 0);

        // Memory holds what it holds for the rows written one by one, which is what the files give
        // (a caption that ends in a space reads back without it).
        EXPECT_TRUE(t->MatchesFiles());
        EXPECT_TRUE(byRowTable->MatchesFiles());
        auto fresh = MapInfoTable::Open(whole, false);
        ASSERT_EQ(fresh->RowCount(), rows);
        for (int key = 1; key <= rows; ++key) {
            Record memory, oneByOne, file;
            ASSERT_TRUE(t->ReadRow(key, memory));
            ASSERT_TRUE(byRowTable->ReadRow(key, oneByOne));
            ASSERT_TRUE(fresh->ReadRow(key, file));
            EXPECT_TRUE(memory.Geometry == oneByOne.Geometry) << key;
            EXPECT_TRUE(memory.ObjectStyle == oneByOne.ObjectStyle) << key;
            EXPECT_TRUE(memory.Geometry == file.Geometry) << key;
            EXPECT_TRUE(memory.ObjectStyle == file.ObjectStyle) << key;
            EXPECT_EQ(memory.Values, file.Values) << key;
        }
    }
}

// The rows of a whole write take a few styles by turns (plots, quarters and land uses of an
// import), then many: each row keeps its own, in memory as a read of the files gives it back, and
// the files give back for it what they give for the row written row by row.
TEST(MapInfoTableWrite, RowsWrittenWholeKeepTheStylesTheyTakeByTurns)
{
    std::vector<Style> styles(12);
    for (int k = 0; k < int(styles.size()); ++k) {
        styles[size_t(k)].SetRegionPattern(2 + k % 3);
        styles[size_t(k)].SetRegionColor(ColorFromRgb(20 * k, 100, 50));
        styles[size_t(k)].SetRegionBorderColor(ColorFromRgb(0, 0, 10 * k));
        styles[size_t(k)].SetLineColor(ColorFromRgb(10 * k, 0, 0));
        styles[size_t(k)].SetLineWidth(1 + k % 3);
    }
    constexpr int rows = 300;
    // Row i: a region or a polyline by turns; style i % 3 for the first half, then one of all
    // twelve.
    const auto rowOf = [&](int i) {
        const double x = 5400000 + 10 * i, y = 7100000 + 10 * i;
        GeometryData g;
        if (i % 2 == 0) {
            g = region({{Point(x, y), Point(x + 5, y), Point(x + 5, y + 5), Point(x, y)}});
        } else {
            g.Type = FeatureType::Polyline;
            g.Parts = {{Point(x, y), Point(x + 5, y + 3), Point(x + 9, y)}};
        }
        Record r = record(g, {QStringLiteral("Запись %1").arg(i), i});
        r.ObjectStyle = styles[size_t(i < rows / 2 ? i % 3 : (i * 7) % int(styles.size()))];
        return r;
    };
    testsupport::ScratchDir dir;
    const auto fill = [&](const QString& path, bool whole) {
        MapInfoTable::Create(path, nameAndNumber(), planSystem());
        auto t = MapInfoTable::Open(path, true);
        if (whole) {
            t->BeginBatch();
            t->ExpectWrites(rows);
        }
        for (int i = 0; i < rows; ++i)
            t->AddRow(rowOf(i));
        if (whole)
            t->EndBatch();
        return t;
    };
    const QString wholePath = dir.file(QStringLiteral("целиком.tab"));
    const QString byRowPath = dir.file(QStringLiteral("построчно.tab"));
    const auto whole = fill(wholePath, true);
    fill(byRowPath, false);
    ASSERT_TRUE(whole->MatchesFiles()) << "the rows are kept as the files give them back";
    const auto back = MapInfoTable::Open(wholePath, false);
    const auto byRow = MapInfoTable::Open(byRowPath, false);
    ASSERT_EQ(back->RowCount(), rows);
    ASSERT_EQ(byRow->RowCount(), rows);
    for (int key = 1; key <= rows; ++key) {
        SCOPED_TRACE(key);
        Record kept, read, readByRow;
        ASSERT_TRUE(whole->ReadRow(key, kept));
        ASSERT_TRUE(back->ReadRow(key, read));
        ASSERT_TRUE(byRow->ReadRow(key, readByRow));
        EXPECT_EQ(kept.ObjectStyle, read.ObjectStyle);
        EXPECT_EQ(read.ObjectStyle, readByRow.ObjectStyle);
        const Style& given = rowOf(key - 1).ObjectStyle;
        if (read.Geometry.Type == FeatureType::Region) {
            EXPECT_EQ(read.ObjectStyle.RegionColor(), given.RegionColor());
            EXPECT_EQ(read.ObjectStyle.RegionPattern(), given.RegionPattern());
            EXPECT_EQ(read.ObjectStyle.RegionBorderColor(), given.RegionBorderColor());
        } else {
            EXPECT_EQ(read.ObjectStyle.LineColor(), given.LineColor());
            EXPECT_EQ(read.ObjectStyle.LineWidth(), given.LineWidth());
        }
    }
}
