/*
 * Checks how a GeoTIFF raster gets its MapInfo .TAB registration table and how the corner lines of
 * a tool's listing are read. The fixture loads a projection catalogue, puts a layer in a known
 * coordinate system on a map and keeps a record of it; a test then sets the record's FileName and
 * calls CreateGeoTiffTab. The outcome is read from the return value, from LastMessage and from the
 * .tab file beside the raster. The listing comes from the installed listgeo in the first test and
 * from small shell scripts in the failure cases, so those need no real tool.
 */
#include "documents/GeoTiffTab.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/support/Cp1251.h"

#include "core/RasterTestSupport.h"
#include "common/TestSupport.h"
#include "engine/support/GdalDrivers.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

using testsupport::ScratchDir;

namespace {

// The failure texts are compared whole: this heading, with a bare carriage return between its two
// parts, and then the reason.
const QString kPrefix = QStringLiteral("Операция: Создание файла привязки (.TAB) для растра.\rОшибка: ");

// A 20 x 10 GeoTIFF in UTM 33N with 2 m pixels, upper-left corner (500000, 6000000).
QString makeGeoTiff(const ScratchDir& dir, const QString& name)
{
    const QString path = dir.file(name);
    GDALDriver* drv = engine::GdalDriver("GTiff");
    GDALDataset* ds = drv->Create(path.toUtf8().constData(), 20, 10, 1, GDT_Byte, nullptr);
    // The order is origin X, pixel width, rotation, origin Y, rotation, pixel height. The height
    // is negative because rows run southwards, so the right edge lies at 500000 + 20 * 2 = 500040
    // and the bottom at 6000000 - 10 * 2 = 5999980.
    double gt[6] = {500000, 2, 0, 6000000, 0, -2};
    ds->SetGeoTransform(gt);
    OGRSpatialReference srs;
    // EPSG 32633 is WGS 84 / UTM zone 33N, the same system that SetUp builds from its clause for
    // the layer.
    srs.importFromEPSG(32633);
    ds->SetSpatialRef(&srs);
    // Closing writes the file out; the path must not be handed on while the data may still sit in
    // GDAL's cache.
    GDALClose(ds);
    return path;
}

struct GeoTiffTab : ::testing::Test {
    void SetUp() override
    {
        // A layer whose system is not in the catalogue is refused, so the catalogue has to be
        // loaded before a test asks for a table.
        ReadProjectionCatalogueText(rastertest::PlanCatalogue);
        mxProjection utm;
        ASSERT_TRUE(ProjectionFromClause(
            QStringLiteral("Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"), utm));
        engine::CoordSys cs;
        ASSERT_TRUE(ProjectionToCoordSys(utm, cs));
        layerIn(cs);
    }
    // Adds a further layer to the map and replaces the whole record, so a FileName set before the
    // call does not carry over and must be set again.
    void layerIn(const engine::CoordSys& cs)
    {
        engine::LayerInfo info(engine::LayerInfo::Temporary);
        // The counter is shared with fakeListGeo. Numbers may be skipped in either series, but no
        // layer or file name is used twice within a test.
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("img%1").arg(++n));
        info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
        info.AddParameter(QStringLiteral("CoordSys"), cs);
        engine::Layer& l = map.Layers().Add(info);
        record = TMapXLayer(map.Layers().ItemPtr(map.Layers().IndexOf(&l)));
    }
    // A stand-in for the listing tool that prints Text.
    QString fakeListGeo(const QString& text)
    {
        // The listing goes into a file of its own that the script prints with cat, so quotes such
        // as those in 117d38'28.21" never pass through the shell's quoting.
        const QString out = dir.file(QStringLiteral("listing%1.txt").arg(++n));
        testsupport::writeBytes(out, text.toUtf8());
        const QString script = dir.file(QStringLiteral("listgeo%1").arg(n));
        testsupport::writeBytes(script, QStringLiteral("#!/bin/sh\ncat '%1'\n").arg(out).toUtf8());
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    ScratchDir dir;
    engine::Map map;
    TMapXLayer record;
    int n = 0;
};

} // namespace

TEST_F(GeoTiffTab, GdalGeoTiffGetsTheTwelveLineTable)
{
    // This test passes no tool, so it depends on the program being found on the machine and is
    // skipped where it is not.
    if (FindListGeoProgram().isEmpty())
        GTEST_SKIP() << "listgeo is not installed";
    record.FileName = makeGeoTiff(dir, QStringLiteral("ortho.tif"));
    ASSERT_TRUE(CreateGeoTiffTab(record)) << LastMessage.toStdString();
    EXPECT_TRUE(LastMessage.isEmpty());
    const QByteArray bytes = testsupport::readBytes(dir.file(QStringLiteral("ortho.tab")));
    const QStringList lines = engine::Cp1251Decode(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 13); // 12 lines, each ended by CRLF
    EXPECT_EQ(lines[0], QStringLiteral("!table"));
    EXPECT_EQ(lines[2], QStringLiteral("!charset WindowsCyrillic"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[5], QStringLiteral("  File \"ortho.tif\""));
    EXPECT_EQ(lines[6], QStringLiteral("  Type \"RASTER\""));
    // Each point pairs a map position with a pixel position. Three corners are written, and the
    // last one ends without a comma.
    EXPECT_EQ(lines[7], QStringLiteral("  (500000,6000000) (0,0) Label \"Точка 1\","));
    EXPECT_EQ(lines[8], QStringLiteral("  (500040,6000000) (20,0) Label \"Точка 2\","));
    EXPECT_EQ(lines[9], QStringLiteral("  (500000,5999980) (0,10) Label \"Точка 3\""));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("CoordSys Earth Projection 8, 104")));
    EXPECT_EQ(lines[11], QStringLiteral("Units \"m\""));
    EXPECT_EQ(lines[12], QString());
}

TEST_F(GeoTiffTab, ListingParsedByCornerNames)
{
    // The first pair of brackets supplies the corner, with or without blanks around the numbers;
    // the geographic pair after it is ignored, so the upper-left X is 440720 and not 117.64.
    const TGeoTiffCorners c = ParseListGeoOutput(QStringLiteral(
        "Corner Coordinates:\r\nUpper Left    (  440720.000, 3751320.000)  ( 117.6411694W, 33.9023528N)\r\n"
        "Upper Right (1,2)\r\nUpper Right   (  441920.500,3751320.000)\r\n"
        "Lower Left    (  440720.000, 3750120.000)  (117d38'28.21\"W, 33d54' 8.47\"N)\r\n"
        "Lower Right   (  441920.000, 3750120.000)\r\n"));
    ASSERT_TRUE(c.Complete());
    EXPECT_DOUBLE_EQ(c.UpperLeftX, 440720);
    EXPECT_DOUBLE_EQ(c.UpperRightX, 441920.5); // a later line replaces an earlier one
    EXPECT_DOUBLE_EQ(c.LowerLeftY, 3750120);
    // Degrees and minutes convert to no number; lines may end with a bare line feed.
    const TGeoTiffCorners deg = ParseListGeoOutput(
        QStringLiteral("Upper Left (117d38'28.21\"W, 33d54' 8.47\"N)\nUpper Right ( 117.6W, 33.9N)\n"));
    EXPECT_FALSE(deg.HasUpperLeft);
    ASSERT_TRUE(deg.HasUpperRight);
    // The hemisphere letter is dropped and gives no sign: 117.6W is read as 117.6.
    EXPECT_DOUBLE_EQ(deg.UpperRightX, 117.6);
    EXPECT_DOUBLE_EQ(deg.UpperRightY, 33.9);
}

TEST_F(GeoTiffTab, FailuresLeaveNoTableAndSayWhy)
{
    // The raster itself is valid, so in the loop below only the tool and its listing can cause the
    // refusal.
    record.FileName = makeGeoTiff(dir, QStringLiteral("scan.tif"));
    const QString tab = dir.file(QStringLiteral("scan.tab"));
    struct Case {
        QString tool;
        QString reason;
    };
    const Case cases[] = {
        {dir.file(QStringLiteral("no-such-tool")),
         QStringLiteral(
             "Не найдена программа listgeo.exe. Убедитесь, что ваша версия поддерживает GeoTiff и все "
             "библиотеки присутствуют.")},
        {fakeListGeo(QString()),
         QStringLiteral(
             "Ошибка работы программы listgeo.exe. Убедитесь, что ваша версия поддерживает GeoTiff и все "
             "библиотеки присутствуют.")},
        // Only the upper-left corner: the image would be placed at the origin.
        {fakeListGeo(QStringLiteral("Upper Left    (  500000.000, 6000000.000)\r\n")),
         QStringLiteral("Формат GeoTiff не опознан.")},
        {fakeListGeo(QStringLiteral("Upper Left (117d38'28.21\"E, 33d54' 8.47\"S)\r\n")),
         QStringLiteral("Формат GeoTiff не опознан.")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CreateGeoTiffTab(record, c.tool));
        EXPECT_EQ(LastMessage, kPrefix + c.reason);
        // Checked after each case, so a table left by one failure cannot be hidden by the next.
        EXPECT_FALSE(QFileInfo::exists(tab));
    }
    // The listing names three corners, so the two refusals below are owed to the absent raster and
    // to the coordinate system, not to the listing.
    const QString full = QStringLiteral("Upper Left (1,2)\rUpper Right (3,4)\rLower Left (5,6)\r");
    record.FileName = dir.file(QStringLiteral("missing.tif"));
    EXPECT_FALSE(CreateGeoTiffTab(record, fakeListGeo(full)));
    EXPECT_EQ(LastMessage, kPrefix + QStringLiteral("Ошибка открытия файла растра. Убедитесь, что файл не "
                                                    "используют другие программы."));

    // A coordinate system outside the catalogue is named as the reason.
    record.FileName = dir.file(QStringLiteral("scan.tif"));
    engine::CoordSys odd;
    // Differs from the system in SetUp by the false easting, 123456 instead of 500000, which is
    // enough to find no match in the catalogue.
    odd.Set(8, engine::Datum::FromList(104), 7, 15, 0, 0, 0, 0, 0.9996, 123456, 0);
    layerIn(odd);
    record.FileName = dir.file(QStringLiteral("scan.tif"));
    EXPECT_FALSE(CreateGeoTiffTab(record, fakeListGeo(full)));
    EXPECT_EQ(LastMessage, kPrefix + QStringLiteral("Система координат слоя не найдена в каталоге проекций "
                                                    "(MAPINFOW.PRJ)."));
    EXPECT_FALSE(QFileInfo::exists(tab));
}
