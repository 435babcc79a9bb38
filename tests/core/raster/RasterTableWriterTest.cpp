// The program's raster-table writer in its two layouts: the registered images' 13 lines and the
// web-map snapshots' 12, each read back by the program's raster-table reader.
#include "core/raster/RasterTableWriter.h"
#include "core/coords/Projections.h"
#include "core/raster/RasterTable.h"
#include "engine/support/Cp1251.h"

#include "core/RasterTestSupport.h"
#include "common/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

// The order is top left, top right, bottom left, bottom right, which the tables label A to D. Map
// Y falls as the pixel row grows: 5306315.89 at row 0, 5305842.79 at row 600. The 630.79 units
// over 800 columns make about 0.79 a pixel, and the rows give the same scale.
const TRasterTablePoints Corners = {{5313148.43, 5306315.89, 0, 0},
                                    {5313779.22, 5306315.89, 800, 0},
                                    {5313148.43, 5305842.79, 0, 600},
                                    {5313779.22, 5305842.79, 800, 600}};

} // namespace

TEST(RasterTableWriter, EachLayoutWritesItsLinesAndReadsBack)
{
    // The reader resolves the CoordSys clause through the loaded catalogue, so this has to come
    // before the read-back.
    ReadProjectionCatalogueText(rastertest::PlanCatalogue);
    // A comma ends each point line except the last, which closes the list.
    const QStringList points = {
        "  (5313148.43,5306315.89) (0,0) Label \"A\",", "  (5313779.22,5306315.89) (800,0) Label \"B\",",
        "  (5313148.43,5305842.79) (0,600) Label \"C\",", "  (5313779.22,5305842.79) (800,600) Label \"D\""};
    const QStringList tail = {"CoordSys NonEarth Units \"m\"", "Units \"m\""};
    // The heads differ in the version number and in the empty line after the charset: 7 + 4 + 2 =
    // 13 lines against 6 + 4 + 2 = 12.
    const struct {
        const char* Name;
        TRasterTableLayout Layout;
        QStringList Head;
    } cases[] = {
        {"registered",
         TRasterTableLayout::Registered,
         {"!table", "!version 500", "!charset WindowsCyrillic", "", "Definition Table", "FILE \"google.bmp\"",
          "Type \"RASTER\""}},
        {"snapshot",
         TRasterTableLayout::Snapshot,
         {"!table", "!version 300", "!charset WindowsCyrillic", "Definition Table", "FILE \"google.bmp\"",
          "Type \"RASTER\""}},
    };
    testsupport::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList expected = c.Head + points + tail;
        // A full path goes in and the bare name google.bmp comes out, so the picture is looked for
        // in the table's own folder.
        EXPECT_EQ(RasterTableLines("/cache/run/google.bmp", Corners, c.Layout), expected);
        const QString tab = dir.file(QString::fromLatin1(c.Name) + ".tab");
        ASSERT_TRUE(WriteRasterTable(tab, "google.bmp", Corners, c.Layout));
        // Compared as bytes, so the CRLF after the last line counts too.
        EXPECT_EQ(testsupport::readBytes(tab), engine::Cp1251Encode(expected.join("\r\n") + "\r\n"));
        QString image;
        TRastrPoints read;
        mxProjection projection;
        // The reader gets the lines, not the file just written; tab gives it the folder for the
        // image name. No google.bmp was put there, so reading a table does not need its picture.
        EXPECT_EQ(ReadRasterTableLines(expected, tab, image, read, projection), QString());
        EXPECT_EQ(image, dir.file("google.bmp"));
        ASSERT_EQ(read.size(), 4);
        // Index 3 is D, the line without a comma; its X keeps both decimals through the round
        // trip.
        EXPECT_DOUBLE_EQ(read[3].X, 5313779.22);
        EXPECT_EQ(read[3].PixelY, 600);
    }
    // A value that is not finite writes nothing.
    TRasterTablePoints bad = Corners;
    // The NaN sits in the third point, so a writer that checked values only as it went would
    // already have written the lines before it.
    bad[2].Y = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(WriteRasterTable(dir.file("bad.tab"), "google.bmp", bad, TRasterTableLayout::Snapshot));
    // A refusal must leave no file behind, not even an empty one. The pattern also finds leftovers
    // whose names merely begin with bad.
    EXPECT_EQ(QDir(dir.path()).entryList({"bad*"}, QDir::Files), QStringList());
}

TEST(RasterTableWriter, WmsPicturesNameTheirTableAndTransparency)
{
    // This path is written in full on the !file line, while FILE gets only the picture's name.
    const QString wmsTable = "/cache/run/WMSСервер.tab";
    const QStringList head = {"!table",
                              "!version 300",
                              "!type wms",
                              "!file \"/cache/run/WMSСервер.tab\"",
                              "!charset WindowsCyrillic",
                              "Definition Table",
                              "FILE \"wmsсервер.png\"",
                              "Type \"RASTER\""};
    const QStringList points = {
        "  (5313148.43,5306315.89) (0,0) Label \"A\",", "  (5313779.22,5306315.89) (800,0) Label \"B\",",
        "  (5313148.43,5305842.79) (0,600) Label \"C\",", "  (5313779.22,5305842.79) (800,600) Label \"D\""};
    const QStringList tail = {"CoordSys NonEarth Units \"m\"", "Units \"m\""};
    // With transparency off the colour argument leaves no trace: 8 + 4 + 2 = 14 lines and no
    // RasterStyle.
    EXPECT_EQ(
        RasterTableLines("wmsсервер.png", Corners, TRasterTableLayout::WmsPicture(wmsTable, false, 16777215)),
        head + points + tail);
    // With transparency on, two style lines follow Units, and the second carries the colour
    // argument in decimal.
    const QStringList transparent =
        head + points + tail + QStringList{"RasterStyle 4 1", "RasterStyle 7 16777215"};
    ASSERT_EQ(transparent.size(), 16);
    testsupport::ScratchDir dir;
    const QString tab = dir.file("wmsсервер.tab");
    ASSERT_TRUE(WriteRasterTable(tab, "wmsсервер.png", Corners,
                                 TRasterTableLayout::WmsPicture(wmsTable, true, 16777215)));
    // The Cyrillic file names make the encoding matter here: Windows-1251 stores each letter in
    // one byte.
    EXPECT_EQ(testsupport::readBytes(tab), engine::Cp1251Encode(transparent.join("\r\n") + "\r\n"));
    // The program's reader passes over the "!" lines and reads the points and the transparency.
    QString image;
    TRastrPoints read;
    mxProjection projection;
    ReadProjectionCatalogueText(rastertest::PlanCatalogue);
    EXPECT_EQ(ReadRasterTableLines(transparent, tab, image, read, projection), QString());
    // The picture is placed in the table's own folder, not in /cache/run, so the !file line has no
    // say in the image path.
    EXPECT_EQ(image, dir.file("wmsсервер.png"));
    ASSERT_EQ(read.size(), 4);
    // Index 1 is B, so the extra head and style lines have not shifted the points.
    EXPECT_DOUBLE_EQ(read[1].X, 5313779.22);
    // Three points for a layout of four labels are refused.
    EXPECT_FALSE(WriteRasterTable(dir.file("three.tab"), "x.png", Corners.mid(0, 3)));
}
