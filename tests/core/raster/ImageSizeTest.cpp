/*
 * Checks that image dimensions are read from the headers of several formats and that a failure
 * leaves both at 0. Two tests go through GetImageSize with files on disk, written by Qt, by GDAL
 * or by hand. The third gives ImageSizeFromHeader byte arrays put together here, which allows
 * sizes and damage that an encoder would not readily produce. The extension picks the format to
 * parse, so good bytes under an unknown extension are refused.
 */
#include "core/raster/ImageSize.h"
#include "core/base/Files.h"

#include "common/TestSupport.h"
#include "engine/support/GdalDrivers.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gdal_priv.h>

#include <gtest/gtest.h>

using testsupport::ScratchDir;

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, reinterpret_cast<uchar*>(b.data()));
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, reinterpret_cast<uchar*>(b.data()));
    return b;
}

// The signature and the IHDR chunk without its checksum, 29 bytes in all: width sits at byte 16,
// height at byte 20. The explicit lengths keep zero bytes that would otherwise end the string.
QByteArray pngHeader(quint32 w, quint32 h)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           QByteArray("\x08\x02\0\0\0", 5);
}

// Logical screen 10 x 8; optional global table of 2 colours; a comment extension holding commas;
// then an image of 4 x 3.
QByteArray gif(bool globalTable)
{
    QByteArray b("GIF89a");
    b += le16(10) + le16(8);
    // Bit 0x80 announces the global colour table; the low three bits, 0 here, mean two colours, so
    // 2 x 3 bytes follow.
    b += char(globalTable ? 0x80 : 0x00);
    b += QByteArray(2, '\0');
    if (globalTable)
        b += QByteArray("\0\0\0\xff\xff\xff", 6);
    // A comma is 0x2C, the same byte that opens an image descriptor. A parser that searched for
    // that byte instead of stepping over the block by its length would stop here and read a wrong
    // size.
    b += QByteArray("\x21\xfe\x03,,,\x00", 7);
    b += char(0x2C) + le16(0) + le16(0) + le16(4) + le16(3) + char(0);
    b += QByteArray("\x02\x02\x4c\x01\x00\x3b", 6);
    return b;
}

// Starts from -1 so that a failing call must itself write the zeros. QSize() is invalid and
// differs from QSize(0, 0), which lets a case mark a refusal.
QSize sizeOf(const QString& ext, const QByteArray& data)
{
    int w = -1, h = -1;
    if (!ImageSizeFromHeader(ext, data, w, h)) {
        EXPECT_EQ(QSize(w, h), QSize(0, 0));
        return QSize();
    }
    return QSize(w, h);
}

} // namespace

TEST(ImageSize, FilesWrittenByQtAndGdal)
{
    ScratchDir dir;
    QImage img(37, 21, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString png = dir.file(QStringLiteral("a.PNG")), jpg = dir.file(QStringLiteral("b.jpeg")),
                  bmp = dir.file(QStringLiteral("c.bmp")), tif = dir.file(QStringLiteral("d.tif")),
                  gifFile = dir.file(QStringLiteral("e.gif")), prog = dir.file(QStringLiteral("f.jpg"));
    ASSERT_TRUE(img.save(png));
    ASSERT_TRUE(img.save(jpg, "JPEG"));
    ASSERT_TRUE(img.save(bmp));
    QImageWriter progressive(prog, "jpeg");
    // Progressive files carry the SOF2 frame marker instead of the baseline SOF0, so the size has
    // to be found under both.
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(img));
    GDALDataset* ds =
        engine::GdalDriver("GTiff")->Create(tif.toUtf8().constData(), 37, 21, 1, GDT_Byte, nullptr);
    ASSERT_NE(ds, nullptr);
    // Closing writes the dataset out and frees it; before that the header may not be on disk.
    GDALClose(ds);
    ASSERT_TRUE(testsupport::writeBytes(gifFile, gif(true)));
    for (const QString& f : {png, jpg, bmp, tif, prog}) {
        int w = 0, h = 0;
        EXPECT_TRUE(GetImageSize(f, w, h)) << f.toStdString();
        EXPECT_EQ(QSize(w, h), QSize(37, 21)) << f.toStdString();
    }
    int w = 0, h = 0;
    EXPECT_TRUE(GetImageSize(gifFile, w, h));
    // 4 x 3 is the size of the image itself, not the 10 x 8 of the logical screen.
    EXPECT_EQ(QSize(w, h), QSize(4, 3));
    // A name stored in the "*" hex form is decoded first.
    EXPECT_TRUE(GetImageSize(EncodeFileName(png), w, h));
    EXPECT_EQ(QSize(w, h), QSize(37, 21));
}

TEST(ImageSize, FailuresAreFailures)
{
    ScratchDir dir;
    const QString png = dir.file(QStringLiteral("short.png"));
    // 20 bytes end just after the width, so the height is missing.
    ASSERT_TRUE(testsupport::writeBytes(png, pngHeader(5, 5).left(20)));
    const QString other = dir.file(QStringLiteral("x.xyz"));
    ASSERT_TRUE(testsupport::writeBytes(other, pngHeader(5, 5)));
    const QString tif = dir.file(QStringLiteral("bad.tif"));
    ASSERT_TRUE(testsupport::writeBytes(tif, "II*\0garbage"));
    const QString bmp = dir.file(QStringLiteral("bad.bmp"));
    ASSERT_TRUE(testsupport::writeBytes(bmp, "BMxx"));
    for (const QString& f : {png, other, tif, bmp, dir.file(QStringLiteral("missing.png"))}) {
        // Non-zero start values show that the zeros come from the failed call.
        int w = 7, h = 7;
        EXPECT_FALSE(GetImageSize(f, w, h)) << f.toStdString();
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST(ImageSize, HeaderFormats)
{
    struct Case {
        const char* what;
        QString ext;
        QByteArray data;
        QSize size; // invalid: no size
    };
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += QByteArray("\xff\xe0\x00\x04\x00\x00", 6); // an APP0 segment
    jpeg += QByteArray("\xff\xff", 2);                 // a fill byte before the next marker
    // After C2 come length 17, precision 8, height 0x012C = 300 and width 0x0258 = 600: JPEG
    // stores the height first.
    QByteArray sof2 = jpeg + QByteArray("\xc2\x00\x11\x08\x01\x2c\x02\x58\x03", 9);
    // C4 lies among the frame markers C0 to CF but starts a Huffman table. Its length 2 covers
    // only the length field, so the C0 frame follows at once, 16 high and 32 wide.
    QByteArray dht =
        jpeg + QByteArray("\xc4\x00\x02", 3) + QByteArray("\xff\xc0\x00\x11\x08\x00\x10\x00\x20\x03", 10);
    // The version byte decides where the size lies: 5 + 23 puts the width at byte 28 and the
    // height at byte 32.
    QByteArray sid3 =
        QByteArray("msid\x03", 5) + QByteArray(23, '\0') + QByteArray("\x01\x02\0\0\x03\x04", 6);
    // In version 1 they lie at bytes 17 and 21: 0x0010 = 16 and 0x0020 = 32.
    QByteArray sid1 =
        QByteArray("msid\x01", 5) + QByteArray(12, '\0') + QByteArray("\x00\x10\0\0\x00\x20", 6);
    QByteArray ecw = QByteArray("e", 1) + QByteArray(5, '\0') + be32(100000) + be32(3);
    // A box length includes its own 8-byte head, so jp2h is 8 + 22 + 15 = 45. The size is in the
    // ihdr box nested inside it, height 480 before width 640, so a parser has to enter jp2h rather
    // than skip it.
    QByteArray jp2 = be32(12) + "jP  " + be32(0x0d0a870a) + be32(20) + "ftypjp2 " + be32(0) + "jp2 " +
                     be32(45) + "jp2h" + be32(22) + "ihdr" + be32(480) + be32(640) + QByteArray(6, '\0') +
                     be32(15) + "colr" + QByteArray(7, '\0');
    // Some edges: 0x80000000 is one above the largest int. The short GIF has 30 bytes, while its
    // image width starts at byte 31. A JPEG segment length counts its own two bytes, so 0 is
    // invalid and would give no step forward. The box length 999 runs past the data.
    const Case cases[] = {
        {"png 70000 wide", QStringLiteral(".png"), pngHeader(70000, 3), QSize(70000, 3)},
        {"png bad signature", QStringLiteral(".png"), QByteArray("x") + pngHeader(1, 1).mid(1), QSize()},
        {"png beyond int", QStringLiteral(".png"), pngHeader(0x80000000u, 1), QSize()},
        {"gif with global table", QStringLiteral(".gif"), gif(true), QSize(4, 3)},
        {"gif without global table", QStringLiteral(".gif"), gif(false), QSize(4, 3)},
        {"gif cut short", QStringLiteral(".gif"), gif(true).left(30), QSize()},
        {"jpeg progressive", QStringLiteral(".jpe"), sof2, QSize(600, 300)},
        {"jpeg huffman table before the frame", QStringLiteral(".jpg"), dht, QSize(32, 16)},
        {"jpeg without frame", QStringLiteral(".jpg"), jpeg, QSize()},
        {"jpeg zero segment length", QStringLiteral(".jpg"), QByteArray("\xff\xd8\xff\xe0\x00\x00", 6),
         QSize()},
        {"sid v3", QStringLiteral(".sid"), sid3, QSize(0x0102, 0x0304)},
        {"sid v1", QStringLiteral(".sid"), sid1, QSize(16, 32)},
        {"sid v2", QStringLiteral(".sid"), QByteArray("msid\x02", 5) + QByteArray(40, '\1'), QSize()},
        {"ecw", QStringLiteral(".ecw"), ecw, QSize(100000, 3)},
        {"jp2", QStringLiteral(".jp2"), jp2, QSize(640, 480)},
        {"jp2 box longer than the file", QStringLiteral(".jp2"),
         be32(12) + "jP  " + be32(0x0d0a870a) + be32(999) + "jp2h", QSize()},
        {"unknown", QStringLiteral(".xyz"), pngHeader(5, 5), QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sizeOf(c.ext, c.data), c.size) << c.what;
}
