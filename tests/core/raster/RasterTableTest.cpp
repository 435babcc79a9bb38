/*
 * Checks how the lines of a raster table become an image path, control points and a projection,
 * and which texts come back when a part is missing. Lines go to the reader directly as a string
 * list, or from a file through ReadRasterTable, which reports failures in message boxes. The
 * projection catalogue is shared state, not an argument of the reader, and has to be loaded before
 * a CoordSys line can be resolved. Point parsing and the search for a .gdc file are tested without
 * it.
 */
#include "core/raster/RasterTable.h"
#include "core/coords/Projections.h"
#include "engine/support/Cp1251.h"

#include "core/RasterTestSupport.h"
#include "common/TestSupport.h"
#include "platform/RecordingMessageService.h"

#include <gtest/gtest.h>

using platform::RecordingMessageService;
using testsupport::ScratchDir;

namespace {

// gtest runs SetUp before each test of the fixture, so no test relies on a catalogue left by
// another.
struct CatalogueFixture : ::testing::Test {
    void SetUp() override { ReadProjectionCatalogueText(rastertest::PlanCatalogue); }
};

// The table path supplies the folder for a relative image name and need not exist. An empty return
// means success; the projection is dropped.
QString read(const QStringList& lines, QString& image, TRastrPoints& points)
{
    mxProjection p;
    return ReadRasterTableLines(lines, QStringLiteral("/data/maps/plan.tab"), image, points, p);
}

} // namespace

using RasterTable = CatalogueFixture;

TEST(RasterControlPoint, ParsesPairsAndLabel)
{
    TRastrPoints pts;
    // The quotes and the trailing comma are taken off the label. Map coordinates may have a
    // fraction, pixels are whole numbers, and both may be negative.
    ASSERT_TRUE(
        ParseRasterControlPoint(QStringLiteral("(-12.5,7) (3,-4)"), QStringLiteral("\"Pt 1\","), pts));
    ASSERT_EQ(pts.size(), 1);
    EXPECT_EQ(pts[0].Label, QStringLiteral("Pt 1"));
    EXPECT_DOUBLE_EQ(pts[0].X, -12.5);
    EXPECT_DOUBLE_EQ(pts[0].Y, 7);
    EXPECT_EQ(pts[0].PixelX, 3);
    EXPECT_EQ(pts[0].PixelY, -4);
}

TEST(RasterControlPoint, RejectsWhatIsNotPlainNumbers)
{
    // Near misses of the accepted form: an exponent, a fraction in a pixel, no blank between the
    // pairs, a blank after the bracket, a doubled sign. 99999999999 has the right form but does
    // not fit a 32-bit int.
    const char* bad[] = {"(1e3,7) (3,4)",         "(1,7) (3.5,4)", "(1,7)(3,4)", "(1;7) (3,4)",
                         "(1,,7) (3,4)",          "(1,7) (3,4,)",  "(,7) (3,4)", "(1.2.3,7) (3,4)",
                         "(1,7) (99999999999,4)", "(--1,7) (3,4)", "",           "( 1,7) (3,4)"};
    for (const char* c : bad) {
        // A fresh list for each case, so that a point added before the refusal would show.
        TRastrPoints pts;
        EXPECT_FALSE(ParseRasterControlPoint(QString::fromUtf8(c), QStringLiteral("\"x\""), pts)) << c;
        EXPECT_TRUE(pts.isEmpty()) << c;
    }
}

TEST_F(RasterTable, ReadsImageClauseAndPointsSkippingBadOnes)
{
    QString image;
    TRastrPoints pts;
    // The lower-case file line comes first, yet the image is the one on the later File line. The
    // unreadable point is dropped without an error and leaves no gap: Pt 2 gets index 1, and the
    // three good points just reach the minimum.
    const QString err =
        read({QStringLiteral("!table"), QStringLiteral("  file \"old.bmp\""),
              QStringLiteral("  File \"scan.bmp\""), QStringLiteral("  Type \"RASTER\""),
              QStringLiteral("  (0,100) (0,0) Label \"Pt 1\","),
              QStringLiteral("  (bad,100) (0,0) Label \"broken\","),
              QStringLiteral("  (100,100) (100,0) LABEL \"Pt 2\","),
              QStringLiteral("  (0,0) (0,100) Label \"Pt 3\""),
              QStringLiteral("  CoordSys NonEarth Units \"m\""), QStringLiteral("Units \"m\"")},
             image, pts);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(image, QStringLiteral("/data/maps/scan.bmp"));
    ASSERT_EQ(pts.size(), 3);
    EXPECT_EQ(pts[1].Label, QStringLiteral("Pt 2"));
    EXPECT_EQ(pts[2].PixelY, 100);
}

TEST_F(RasterTable, FailureTextsInOrder)
{
    const QString pt1 = QStringLiteral("(0,100) (0,0) Label \"1\""),
                  pt2 = QStringLiteral("(1,1) (1,1) Label \"2\""),
                  pt3 = QStringLiteral("(2,0) (0,2) Label \"3\"");
    const QString file = QStringLiteral("File \"C:\\maps\\scan.bmp\""),
                  cs = QStringLiteral("CoordSys NonEarth Units \"m\"");
    struct Case {
        QStringList lines;
        QString text;
    };
    // Each case has one fault and is otherwise complete, so its text points to that fault. The mi
    // clause differs from the working one only in its unit, and two points are one short of three.
    const Case cases[] = {
        {{cs, pt1, pt2, pt3},
         QStringLiteral("Операция: Поиск названия файла растра в файле\rОшибка: Строка File не найдена.")},
        {{file, pt1, pt2, pt3},
         QStringLiteral("Операция: Поиск системы координат в файле\rОшибка: Строка CoordSys не найдена.")},
        {{file, QStringLiteral("CoordSys NonEarth Units \"mi\""), pt1, pt2, pt3},
         QStringLiteral(
             "Операция: Поиск системы координат в файле\rОшибка: Проекция найдена, но неопредена в "
             "файле MAPINFOW.PRJ. Ошибка применения проекции.\rПроекция: NonEarth Units \"mi\"")},
        {{file, cs, pt1, pt2},
         QStringLiteral("Операция: Поиск координат в файле\rОшибка: Найдено координат менее 3-х.")},
    };
    for (const Case& c : cases) {
        QString image;
        TRastrPoints pts;
        EXPECT_EQ(read(c.lines, image, pts), c.text);
    }
    // A Windows path keeps its folder (its separators read as "/").
    QString image;
    TRastrPoints pts;
    // The image name is absolute, so the table's folder /data/maps is not put before it.
    EXPECT_TRUE(read({file, cs, pt1, pt2, pt3}, image, pts).isEmpty());
    EXPECT_EQ(image, QStringLiteral("C:/maps/scan.bmp"));
}

TEST_F(RasterTable, TableFileFailuresAreShownInErrorBoxes)
{
    // The reader is not handed rec, yet its messages land in Shown, so rec must exist before the
    // first failing read.
    RecordingMessageService rec;
    ScratchDir dir;
    QString image;
    TRastrPoints pts;
    mxProjection p;
    EXPECT_FALSE(ReadRasterTable(dir.file(QStringLiteral("missing.tab")), image, pts, p));
    ASSERT_EQ(rec.Shown.size(), 1);
    EXPECT_TRUE(rec.Shown[0].Text.startsWith(QStringLiteral("Операция: Загрузка файла таблицы\rОшибка: ")));
    const QString tab = dir.file(QStringLiteral("two.tab"));
    // The Cyrillic labels are stored as Windows-1251 bytes. File and CoordSys are in order here,
    // which leaves the missing third point as the failure.
    ASSERT_TRUE(testsupport::writeBytes(
        tab, engine::Cp1251Encode(
                 QStringLiteral("File \"a.bmp\"\r\nCoordSys NonEarth Units \"m\"\r\n"
                                "(0,100) (0,0) Label \"Точка 1\",\r\n(1,1) (1,1) Label \"Точка 2\"\r\n"))));
    EXPECT_FALSE(ReadRasterTable(tab, image, pts, p));
    // One box for each failed read: the count goes from 1 to 2.
    ASSERT_EQ(rec.Shown.size(), 2);
    EXPECT_EQ(rec.Shown[1].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(rec.Shown[1].Text,
              QStringLiteral("Операция: Поиск координат в файле\rОшибка: Найдено координат менее 3-х."));
}

// The picture's extension gives way to .gdc, and that file is looked for beside the table. The
// files made here hold a single letter, so existence is enough and their structure is not checked.
TEST(RasterTableGeoContainer, FoundByTheFirstFileLine)
{
    ScratchDir dir;
    const QString tab = dir.file(QStringLiteral("plan.tab"));
    // The line starting with ! does not count, while FILE matches in capitals and after blanks. So
    // scan.bmp is the first name, and other.gdc makes no difference.
    ASSERT_TRUE(testsupport::writeBytes(
        tab, "!table\r\n! File \"x.bmp\"\r\n   FILE \"scan.bmp\"\r\nFile \"other.bmp\"\r\n"));
    EXPECT_FALSE(TabHasGeoContainer(tab));
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("other.gdc")), "x"));
    EXPECT_FALSE(TabHasGeoContainer(tab)); // only the first File line counts
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("scan.gdc")), "x"));
    EXPECT_TRUE(TabHasGeoContainer(tab));
    EXPECT_FALSE(TabHasGeoContainer(dir.file(QStringLiteral("none.tab"))));
}
