/*
 * Opens a PDF as a GDAL raster, which gives its size in pixels at the asked resolution, and copies
 * it band by band through one byte buffer into a QImage. Each failure returns a null image, with
 * Error set from GDAL's last message or a fixed text.
 */
#include "engine/support/PdfPageImage.h"

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <QFile>

#include <gdal_priv.h>

#include <memory>
#include <vector>

namespace engine {

QImage PdfPageImage(const QString& Path, int Dpi, QString& Error)
{
    RegisterGdalDrivers();
    QuietGdalErrors quiet;
    // Only the PDF driver may try the file, so another format under a PDF name is refused.
    static const char* const drivers[] = {"PDF", nullptr};
    // A resolution of 0 or less is raised to 1. The array must outlive the open call, since
    // options only points into it.
    const QByteArray dpi = "DPI=" + QByteArray::number(std::max(1, Dpi));
    const char* const options[] = {dpi.constData(), nullptr};
    const QByteArray name = QFile::encodeName(Path);
    std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> ds(
        static_cast<GDALDataset*>(
            GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, options, nullptr)),
        [](GDALDataset* d) { GDALClose(d); });
    if (!ds) {
        Error = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
        if (Error.isEmpty())
            Error = QStringLiteral("PDF не распознан");
        return QImage();
    }
    const int w = ds->GetRasterXSize(), h = ds->GetRasterYSize(), bands = ds->GetRasterCount();
    if (w < 1 || h < 1 || bands < 1) {
        Error = QStringLiteral("в файле нет страницы");
        return QImage();
    }
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) {
        Error = QStringLiteral("страница слишком велика");
        return QImage();
    }
    std::vector<GByte> plane(size_t(w) * size_t(h));
    // Bands past the third, such as transparency, are not read.
    const int colours = std::min(bands, 3);
    // Each pass below keeps the other channels of a pixel, so they need a defined start.
    image.fill(Qt::white);
    for (int b = 0; b < colours; ++b) {
        // GDAL counts bands from 1.
        if (ds->GetRasterBand(b + 1)->RasterIO(GF_Read, 0, 0, w, h, plane.data(), w, h, GDT_Byte, 0, 0) !=
            CE_None) {
            Error = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
            return QImage();
        }
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const GByte* src = plane.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const int v = src[x];
                const QRgb p = line[x];
                // A single band is grey and fills all three channels. Otherwise each pass sets
                // one: values 10, 20, 30 take a white pixel through (10,255,255) and (10,20,255)
                // to (10,20,30).
                line[x] = colours == 1 ? qRgb(v, v, v)
                          : b == 0     ? qRgb(v, qGreen(p), qBlue(p))
                          : b == 1     ? qRgb(qRed(p), v, qBlue(p))
                                       : qRgb(qRed(p), qGreen(p), v);
            }
        }
    }
    return image;
}

} // namespace engine
