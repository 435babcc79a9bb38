// Pictures made by the office: a picture converted by its graphic filter (a Windows metafile made
// and read back) and the first page of a document stored as PDF and drawn by GDAL.
#include "OfficeTestUtil.h"

#include "common/OfficeTestServer.h"
#include "engine/support/PdfPageImage.h"
#include "platform/office/OfficeRendering.h"

#include <QImage>
#include <QPainter>

using namespace officetest;

namespace {

// Counts pixels whose grey value is below 100 of 255, so black text counts along with the darker
// part of its smoothed edges, while white paper does not.
int DarkPixels(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qGray(Image.pixel(x, y)) < 100 ? 1 : 0;
    return n;
}

} // namespace

TEST(OfficeRendering, AMetafileMadeByTheOfficeComesBackAsThePictureItHolds)
{
    testsupport::OfficeTestScope office;
    testsupport::ScratchDir dir;
    QImage source(200, 100, QImage::Format_RGB32);
    source.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // image is saved. Blue covers x 50 to 149 and y 25 to 74, leaving a red border.
    QPainter(&source).fillRect(50, 25, 100, 50, Qt::blue);
    ASSERT_TRUE(source.save(dir.file("source.png")));
    QString error;
    ASSERT_TRUE(ConvertGraphicFile(dir.file("source.png"), dir.file("picture.wmf"), "image/x-wmf", error))
        << error.toStdString();
    ASSERT_TRUE(ConvertGraphicFile(dir.file("picture.wmf"), dir.file("back.png"), "image/png", error))
        << error.toStdString();
    const QImage back(dir.file("back.png"));
    ASSERT_FALSE(back.isNull());
    // Sampled by proportion, since the metafile may come back in another pixel size. At 200 x 100
    // the points are (20, 10) in the red border and (100, 50) in the blue. The limits below leave
    // room for small colour shifts.
    const QColor corner = back.pixelColor(back.width() / 10, back.height() / 10);
    const QColor middle = back.pixelColor(back.width() / 2, back.height() / 2);
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.blue(), 60);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);
    // No partial file may remain beside the finished picture.
    EXPECT_FALSE(QFileInfo::exists(dir.file(".back.png.part")));
}

TEST(OfficeRendering, FailuresComeBackAsTextsAndLeaveNoFile)
{
    testsupport::OfficeTestScope office;
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.file("broken.wmf"), QByteArray("not a metafile at all")));
    QString error;
    EXPECT_FALSE(ConvertGraphicFile(dir.file("broken.wmf"), dir.file("out.png"), "image/png", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.png")));
    // Emptied so that the text of the first failure cannot satisfy the check on the second.
    error.clear();
    EXPECT_FALSE(ExportDocumentAsPdf(dir.file("missing.rtf"), dir.file("out.pdf"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.pdf")));
}

TEST(OfficeRendering, ADocumentsFirstPageIsDrawnThroughPdf)
{
    testsupport::OfficeTestScope office;
    testsupport::ScratchDir dir;
    // RTF gives font sizes in half points, so fs96 is 48 point, about 33 pixels at 50 dpi: large
    // enough to leave well over 100 dark pixels.
    ASSERT_TRUE(testsupport::writeBytes(
        dir.file("doc.rtf"),
        QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs96 Hello document\\par}")));
    QString error;
    ASSERT_TRUE(ExportDocumentAsPdf(dir.file("doc.rtf"), dir.file("doc.pdf"), error)) << error.toStdString();
    const QImage page = engine::PdfPageImage(dir.file("doc.pdf"), 50, error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    // A4 is 8.27 inches wide and Letter 8.5, which makes about 413 and 425 pixels.
    EXPECT_GT(page.width(), 400); // a whole page at 50 dpi, A4 or Letter
    EXPECT_GT(DarkPixels(page), 100);
    // The document is closed again: the office has nothing of it open.
    EXPECT_FALSE(testsupport::OfficeHasOpen(dir.file("doc.rtf")));
}
