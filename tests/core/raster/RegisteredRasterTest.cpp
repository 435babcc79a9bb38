// Rasters registered by world files and ".kat" files: the raster table written beside the image,
// the choice among the files beside it, and the refusals with the texts the user reads.
#include "core/raster/RegisteredRaster.h"
#include "core/raster/KatFile.h"
#include "core/raster/WorldFile.h"
#include "engine/MapEngineError.h"
#include "engine/storage/RasterImage.h"

#include "common/TestSupport.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gdal_priv.h>

#include <gtest/gtest.h>

using testsupport::ScratchDir;

namespace {

// An image made by GDAL, without placement of its own.
void makeTiff(const QString& Path, int Width, int Height)
{
    // Closing the dataset is what completes the file on disk, so the handle must be closed before
    // the code under test opens the path. GDAL takes the path as UTF-8. An ASSERT in a void helper
    // leaves only the helper: the failure is recorded, but the calling test goes on.
    GDALDriver* drv = engine::GdalDriver("GTiff");
    GDALDataset* ds = drv->Create(Path.toUtf8().constData(), Width, Height, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    GDALClose(ds);
}

// The QFile destructor closes the file, so the bytes can be read by the next call in the test.
// Truncation matters where a test writes the same name twice, as with plan.sdw.
void write(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// A file that cannot be opened gives "(missing)" instead of an empty array, so a failed comparison
// tells a table that was not written from one written empty.
QByteArray read(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The table of plan.tif (1000 x 500) placed at (1000, 2000) with 0.5 m pixels.
const QByteArray PlanTable = "!table\r\n"
                             "!version 500\r\n"
                             "!charset WindowsCyrillic\r\n"
                             "\r\n"
                             "Definition Table\r\n"
                             "FILE \"plan.tif\"\r\n"
                             "Type \"RASTER\"\r\n"
                             "  (1000,2000) (0,0) Label \"A\",\r\n"
                             "  (1500,2000) (1000,0) Label \"B\",\r\n"
                             "  (1000,1750) (0,500) Label \"C\",\r\n"
                             "  (1500,1750) (1000,500) Label \"D\"\r\n"
                             "CoordSys NonEarth Units \"m\"\r\n"
                             "Units \"m\"\r\n";

// Turns an expected refusal into its user text. "(no error)" makes a call that wrongly succeeds
// fail the comparison, and an exception of another type passes through to the test framework as a
// failure.
QString errorOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const engine::MapEngineError& e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(RegisteredRaster, WorldFileWritesTheThirteenLineTable)
{
    struct Case {
        const char* what;
        QByteArray world;
        const char* opened; // the file handed to the opener
    };
    // The first four texts hold the same six numbers in different spellings, and the fifth changes
    // only the case of the file name, so one expected table serves them all. Blank lines are
    // skipped rather than counted as values; otherwise the third case would shift the origin.
    const Case cases[] = {
        {"plain values, image opened", "0.5\r\n0\r\n0\r\n-0.5\r\n1000\r\n2000\r\n", "plan.tif"},
        {"plain values, world file opened", "0.5\n0\n0\n-0.5\n1000\n2000\n", "plan.tfw"},
        {"blank lines between values", "\r\n0.5\r\n\r\n0\r\n \t\r\n0\r\n-0.5\r\n\r\n1000\r\n2000",
         "plan.tif"},
        {"decimal comma, blanks around", "  0,5 \r\n0\r\n0\r\n-0,5\r\n1000,0\r\n\t2000\r\n", "plan.tif"},
        {"upper-case world file", "0.5\r\n0\r\n0\r\n-0.5\r\n1000\r\n2000\r\n", "plan.TFW"},
    };
    engine::RegisterGdalDrivers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        makeTiff(dir.file("plan.tif"), 1000, 500);
        // The world file takes the spelling the case opens, so the path exists as written on file
        // systems that tell "tfw" from "TFW".
        const QString worldName = QLatin1String(c.opened).endsWith(QLatin1String("TFW"))
                                      ? QStringLiteral("plan.TFW")
                                      : QStringLiteral("plan.tfw");
        write(dir.file(worldName), c.world);
        // Opening the image or its world file must lead to the same table, named after the image's
        // base name.
        EXPECT_EQ(PrepareWorldFileRaster(dir.file(QLatin1String(c.opened))), dir.file("plan.tab"));
        EXPECT_EQ(read(dir.file("plan.tab")), PlanTable);
        // The engine places the image where the points say.
        const auto raster = engine::RasterImage::OpenTable(dir.file("plan.tab"));
        // Pixel (1000, 500) is the corner opposite the origin: X = 1000 + 1000 × 0.5 = 1500 and Y
        // = 2000 − 500 × 0.5 = 1750. The last two world file values are taken as the place of
        // pixel (0, 0), with no half-pixel shift.
        const engine::Point far = raster->PixelToMap(1000, 500);
        EXPECT_NEAR(far.X, 1500, 1e-6);
        EXPECT_NEAR(far.Y, 1750, 1e-6);
    }
}

TEST(RegisteredRaster, ChoiceOfFilesAndSecondOpening)
{
    engine::RegisterGdalDrivers();
    ScratchDir dir;
    makeTiff(dir.file("plan.tif"), 1000, 500);
    // The two world files disagree in pixel size and origin, so the table shows which one was
    // read: the .tfw would put point A at (0,0), the .sdw puts it at (1000,2000).
    write(dir.file("plan.tfw"), "2\n0\n0\n-2\n0\n0\n");
    write(dir.file("plan.sdw"), "0.5\n0\n0\n-0.5\n1000\n2000\n");
    ASSERT_EQ(PrepareWorldFileRaster(dir.file("plan.tif")), dir.file("plan.tab"));
    EXPECT_EQ(read(dir.file("plan.tab")), PlanTable) << "the .sdw values win";

    // A second opening uses the table as it is, whatever the world file says now.
    write(dir.file("plan.sdw"), "9\n0\n0\n-9\n9\n9\n");
    ASSERT_EQ(PrepareWorldFileRaster(dir.file("plan.tif")), dir.file("plan.tab"));
    // Reading the world file again would have moved point A to (9,9).
    EXPECT_EQ(read(dir.file("plan.tab")), PlanTable);

    // Neither table nor world file: the image itself.
    makeTiff(dir.file("bare.tif"), 10, 10);
    EXPECT_EQ(PrepareWorldFileRaster(dir.file("bare.tif")), dir.file("bare.tif"));
    // A table left here would matter later, because the next opening would use it without looking
    // for a world file.
    EXPECT_FALSE(QFileInfo::exists(dir.file("bare.tab")));
}

TEST(RegisteredRaster, WorldFileBesideAMrSidImage)
{
    ScratchDir dir;
    // A MrSID version 1 header: 16 x 32 pixels.
    write(dir.file("plan.sid"),
          QByteArray("msid\x01", 5) + QByteArray(12, '\0') + QByteArray("\x00\x10\0\0\x00\x20", 6));
    // With 1-unit pixels the far corner is easy to check: X = 100 + 16 = 116 and Y = 200 − 32 =
    // 168, which is point D below.
    write(dir.file("plan.tfw"), "1\n0\n0\n-1\n100\n200\n");
    ASSERT_EQ(PrepareWorldFileRaster(dir.file("plan.tfw")), dir.file("plan.tab"));
    const QList<QByteArray> lines = read(dir.file("plan.tab")).split('\n');
    // Thirteen lines, each ended by CR LF, split at LF into fourteen pieces: the last is empty and
    // the others keep their CR.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[5], "FILE \"plan.sid\"\r");
    EXPECT_EQ(lines[10], "  (116,168) (16,32) Label \"D\"\r");
}

TEST(RegisteredRaster, RefusalsWriteNothing)
{
    engine::RegisterGdalDrivers();
    ScratchDir dir;
    // Only the world file exists at this point, so opening it gets as far as looking for the image
    // and fails there, while "Missing.tif" fails as the opened file itself.
    write(dir.file("plan.tfw"), "0.5\n0\n0\n-0.5\n1000\n2000\n");
    EXPECT_EQ(errorOf([&] { PrepareWorldFileRaster(dir.file("plan.tfw")); }),
              QStringLiteral("Не найдено изображение. Ожидалось plan.tif(.sid)"));
    EXPECT_EQ(errorOf([&] { PrepareWorldFileRaster(dir.file("Missing.tif")); }),
              QStringLiteral("Файл не найден: \"") + dir.file("Missing.tif") + QLatin1Char('"'));

    struct Case {
        const char* what;
        QByteArray image; // empty: a real 20 x 10 TIFF
        QByteArray world;
    };
    // In the fourth case each value is a finite double, but the right edge is not: 1e308 + 20 ×
    // 1e308 passes the largest double, about 1.8e308. The computed points therefore have to be
    // checked as well as the values read.
    const Case cases[] = {
        {"image size unreadable", "II*\0garbage", "0.5\n0\n0\n-0.5\n1000\n2000\n"},
        {"five values", "", "0.5\n0\n0\n-0.5\n1000\n"},
        {"infinite value", "", "0.5\n0\n0\n-0.5\ninf\n2000\n"},
        {"value beyond the doubles", "", "1e308\n0\n0\n-0.5\n1e308\n2000\n"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        if (c.image.isEmpty())
            makeTiff(d.file("img.tif"), 20, 10);
        else
            write(d.file("img.tif"), c.image);
        write(d.file("img.tfw"), c.world);
        EXPECT_EQ(errorOf([&] { PrepareWorldFileRaster(d.file("img.tif")); }),
                  QStringLiteral("Ошибка обработки файла привязки \"tfw\""));
        // The two files are the image and its world file. Hidden files are counted too, so a
        // leftover temporary file would also fail the check.
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing written";
    }
    // A value that is no number counts as 0, as world files have always been read.
    ScratchDir d;
    makeTiff(d.file("img.tif"), 20, 10);
    write(d.file("img.tfw"), "1\n0\n0\n-1\nabc\n50\n");
    ASSERT_EQ(PrepareWorldFileRaster(d.file("img.tif")), d.file("img.tab"));
    // The fifth value, "abc", is the X of the origin, so point A becomes (0,50). "inf" in the same
    // place is refused above, because it does read as a number.
    EXPECT_TRUE(read(d.file("img.tab")).contains("  (0,50) (0,0) Label \"A\",\r\n"));
}

TEST(RegisteredRaster, KatFileGivesItsPointsAndNamesTheImageWithoutFolder)
{
    ScratchDir dir;
    // Lines 2-9: pixels of A, B, D, C; lines 10-13: G10..G13; the image name in CP1251.
    write(dir.file("sheet.kat"),
          "Image=C:\\Scans\\"
          "\xEB\xE8\xF1\xF2"
          ".tif\r\nAx=0\r\nAy=0\r\nBx=0\r\nBy=500\r\nDx=1000\r\n"
          "Dy=0\r\nCx=1000\r\nCy=500\r\nG10=2000\r\nG11=1000\r\nG12=1750\r\nG13=1500\r\n");
    // No image was made in this folder, so a ".kat" gives its table without the image being
    // present.
    ASSERT_EQ(PrepareKatRaster(dir.file("sheet.kat")), dir.file("sheet.tab"));
    const QByteArray table = read(dir.file("sheet.tab"));
    EXPECT_TRUE(table.contains("FILE \"\xEB\xE8\xF1\xF2.tif\"\r\n")) << table.constData(); // CP1251
    // The file gives D before C, while the table runs A, B, C, D. The sides come from the last
    // four lines: A is (G11, G10) = (1000,2000), B is (G11, G12), C is (G13, G12) = (1500,1750)
    // and D is (G13, G10).
    EXPECT_TRUE(table.contains("  (1000,2000) (0,0) Label \"A\",\r\n"
                               "  (1000,1750) (0,500) Label \"B\",\r\n"
                               "  (1500,1750) (1000,500) Label \"C\",\r\n"
                               "  (1500,2000) (1000,0) Label \"D\"\r\n"))
        << table.constData();

    struct Case {
        const char* what;
        QByteArray text;
    };
    // Keys here differ from those above and still work, since values are taken by line position
    // and not by key.
    const QByteArray numbers =
        "a=0\r\nb=0\r\nc=0\r\nd=5\r\ne=5\r\nf=0\r\ng=5\r\nh=5\r\ni=1\r\nj=1\r\nk=2\r\nl=2\r\n";
    // Each text breaks one thing. Cutting at "l=" leaves the image line and eleven numbers, one
    // line short of thirteen. A quote in the name would end the FILE string of the table early.
    // "two" is refused here, whereas a world file counts such a value as 0.
    const Case cases[] = {
        {"twelve lines", "Image=a.tif\r\n" + numbers.left(numbers.lastIndexOf("l="))},
        {"image name climbing out", "Image=..\r\n" + numbers},
        {"image name with a quote", "Image=a\".tif\r\n" + numbers},
        {"no image name", "Image\r\n" + numbers},
        {"a number that is none", "Image=a.tif\r\n" + QByteArray(numbers).replace("k=2", "k=two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        write(d.file("x.kat"), c.text);
        EXPECT_EQ(errorOf([&] { PrepareKatRaster(d.file("x.kat")); }),
                  QStringLiteral("Ошибка обработки файла привязки \"kat\""));
        EXPECT_FALSE(QFileInfo::exists(d.file("x.tab")));
    }
    // A path climbing out of the folder names only the file; the table stays beside the ".kat".
    ScratchDir d;
    write(d.file("x.kat"), "Image=../../etc/passwd\r\n" + numbers);
    // Success here also shows that the shared numbers are valid, so the cases above fail because
    // of the one thing each changes.
    ASSERT_EQ(PrepareKatRaster(d.file("x.kat")), d.file("x.tab"));
    EXPECT_TRUE(read(d.file("x.tab")).contains("FILE \"passwd\"\r\n"));
}

TEST(RegisteredRaster, KatValueIsBetweenTheFirstAndTheNextEquals)
{
    // Blanks, tabs and the CR left by line splitting are trimmed from the value, and text after a
    // second "=" is dropped as a remark. Without any "=" the value is empty.
    EXPECT_EQ(KatLineValue(QStringLiteral("X = 12.5 = note")), QStringLiteral("12.5"));
    EXPECT_EQ(KatLineValue(QStringLiteral("X=\t7\r")), QStringLiteral("7"));
    EXPECT_EQ(KatLineValue(QStringLiteral("no equals")), QString());
}
