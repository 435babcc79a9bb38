/*
 * Builds small layered image containers in memory, feeds them to TGeoContainer and checks the
 * level list, the refusal messages and the scaled pixel reads. MakeGdc supplies a valid file, and
 * single fields in it are then overwritten at offsets counted from its 168-byte header. Structure
 * tests read through a QBuffer; the window test goes through a file on disk, where Open has to
 * succeed before ReadPart. The four-colour test picture tells which part of a level was read.
 */
#include "core/raster/GeoContainer.h"

#include "core/RasterTestSupport.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

using namespace rastertest;
using testsupport::ScratchDir;

namespace {

// QBuffer needs an array it can point to, hence the by-value copy. The buffer is gone on return,
// so whatever callers then ask of c must already be held in it.
bool readStructure(QByteArray bytes, TGeoContainer& c, QString& reason)
{
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    return c.ReadStructure(b, bytes.size(), reason);
}

// An empty result means the file was accepted, so a refusal that left the reason empty would look
// like success.
QString failure(const QByteArray& bytes)
{
    TGeoContainer c;
    QString reason;
    return readStructure(bytes, c, reason) ? QString() : reason;
}

// The right and lower parts take the odd pixel: 21 columns split into 10 and 11, so the four
// rectangles cover the image without a gap.
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return img;
}

// The caller keeps pos + 4 within b.size(). data() detaches b, so an array sharing its bytes stays
// unchanged.
void setLe32(QByteArray& b, int pos, quint32 v)
{
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar*>(b.data()) + pos);
}
void setLe64(QByteArray& b, int pos, qint64 v)
{
    qToLittleEndian<qint64>(v, reinterpret_cast<uchar*>(b.data()) + pos);
}

} // namespace

TEST(GeoContainer, ReadsEveryLevelHeader)
{
    const QByteArray gdc = MakeGdc(MakeLevels(quadrants(40, 20), 3));
    TGeoContainer c;
    QString reason;
    ASSERT_TRUE(readStructure(gdc, c, reason)) << reason.toStdString();
    ASSERT_EQ(c.LevelCount(), 3);
    EXPECT_EQ(c.ImageWidth(), 40);
    EXPECT_EQ(c.ImageHeight(), 20);
    // Levels count from 1 and halve each time: 40 x 20, 20 x 10, 10 x 5.
    EXPECT_EQ(c.LevelAt(2).Width, 20);
    EXPECT_EQ(c.LevelAt(3).Height, 5);
    EXPECT_EQ(c.LevelAt(1).InfoHeader.size(), 40);
    // 54 is the 14-byte bitmap file header plus the 40-byte info header, so the first level's
    // pixels start at byte 222.
    EXPECT_EQ(c.LevelAt(1).PixelDataPos, 168 + 54);
    EXPECT_EQ(c.LevelAt(2).PixelDataPos, 168 + MakeBmp(quadrants(40, 20)).size() + 54);
}

TEST(GeoContainer, ZeroLengthEndsTheLevelList)
{
    QList<QByteArray> levels = MakeLevels(quadrants(40, 20), 3);
    QByteArray gdc = MakeGdc(levels);
    setLe64(gdc, 8, 0); // level 1 of 3 says the list ends
    TGeoContainer c;
    QString reason;
    ASSERT_TRUE(readStructure(gdc, c, reason));
    // With a zero length the first level becomes the last one, and the two bitmaps after it are
    // not counted.
    EXPECT_EQ(c.LevelCount(), 1);
    // The last level may run to the end of the file.
    ASSERT_TRUE(readStructure(MakeGdc(levels, true), c, reason));
    EXPECT_EQ(c.LevelCount(), 3);
}

TEST(GeoContainer, BadFilesGiveTheirMessages)
{
    const QByteArray good = MakeGdc(MakeLevels(quadrants(8, 8), 2));
    const QString header = QStringLiteral("Get GeoHeader failed."),
                  signature = QStringLiteral("Invalid bitmap signature.");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    QList<Case> cases;
    // Each change works on its own copy of good, so a case carries one fault and does not depend
    // on the cases before it.
    auto with = [&](const char* what, auto change, const QString& reason) {
        QByteArray b = good;
        change(b);
        cases.append({what, b, reason});
    };
    with(
        "count 0", [](QByteArray& b) { b[0] = 0; }, header);
    with(
        "count 21", [](QByteArray& b) { b[0] = 21; }, header);
    with(
        "short header", [](QByteArray& b) { b.truncate(100); }, header);
    with(
        "no BM", [](QByteArray& b) { b[168] = 'X'; }, signature);
    // Skips the container header and the whole first bitmap; the + 1 hits the M of the second
    // level's BM.
    with(
        "second level not BM", [](QByteArray& b) { b[168 + MakeBmp(quadrants(8, 8)).size() + 1] = 'Z'; },
        signature);
    // The pixel offset at byte 10 becomes 1078. Less the 14-byte file header, that is an info
    // block of 1064 bytes.
    with(
        "info block beyond the 44-byte slot", [](QByteArray& b) { setLe32(b, 168 + 10, 14 + 40 + 1024); },
        header);
    with(
        "info block shorter than its header", [](QByteArray& b) { setLe32(b, 168 + 10, 20); }, header);
    with(
        "length beyond the file", [](QByteArray& b) { setLe64(b, 8, 1LL << 40); }, header);
    with(
        "negative length", [](QByteArray& b) { setLe64(b, 8, -5); }, header);
    with(
        "count beyond the lengths present", [](QByteArray& b) { b[0] = 3; }, header);
    with(
        "gigapixel width", [](QByteArray& b) { setLe32(b, 168 + 18, 0x40000000); }, header);
    with(
        "rows beyond the level", [](QByteArray& b) { setLe32(b, 168 + 22, 9); }, header);
    with(
        "negative height", [](QByteArray& b) { setLe32(b, 168 + 22, quint32(-8)); }, header);
    with(
        "8 bits per pixel", [](QByteArray& b) { b[168 + 28] = 8; }, header);
    with(
        "compressed", [](QByteArray& b) { b[168 + 30] = 1; }, header);
    cases.append({"empty", QByteArray(), header});
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.bytes), c.reason) << c.what;
    // The unchanged file must pass, otherwise the refusals above could come from good itself.
    EXPECT_TRUE(failure(good).isEmpty());
}

TEST(GeoContainer, ReadsAWindowOfALevelScaled)
{
    ScratchDir dir;
    const QString file = dir.file(QStringLiteral("scan.gdc"));
    ASSERT_TRUE(testsupport::writeBytes(file, MakeGdc(MakeLevels(quadrants(42, 20), 2))));
    TGeoContainer c;
    QString reason;
    ASSERT_TRUE(c.Open(file, reason)) << reason.toStdString();
    // The right half of level 1 (green over yellow), doubled.
    QImage target(42, 40, QImage::Format_RGB888);
    // Target pixel (5, 5) comes from about column 23, row 2 of the level, which is green; (40, 38)
    // comes from column 41, row 19, which is yellow.
    ASSERT_TRUE(c.ReadPart(1, QRect(21, 0, 21, 20), target, false, reason)) << reason.toStdString();
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(40, 38), QColor(Qt::yellow));
    // Level 2 is 21 x 10: its top-left quadrant is red.
    QImage small(4, 4, QImage::Format_RGB888);
    ASSERT_TRUE(c.ReadPart(2, QRect(0, 0, 8, 4), small, true, reason));
    EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(c.ReadPart(2, QRect(0, 0, 30, 4), small, false, reason)); // outside the level
    EXPECT_FALSE(c.ReadPart(3, QRect(0, 0, 1, 1), small, false, reason));
}
