/*
 * Renders the map at the size of the picture and encodes the result into a temporary file, which
 * then takes the requested name. ExportMap checks its arguments, lends the map the picture's pixel
 * size for the render, and gives it back its own size and view before encoding. SVG is painted
 * straight into the temporary file; the other formats go through one QImage, then through GDAL or
 * QImageWriter. The map is changed during the call, so nothing else may rely on its size
 * meanwhile.
 */
#include "engine/view/MapExport.h"

#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSignalBlocker>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <gdal_priv.h>

#include <cmath>

namespace engine {

namespace {

// Creates an empty file, which reserves the unique name, and leaves it on disk for the caller to
// fill, rename or remove. It lies in the target's own folder so that the later rename does not
// have to cross volumes.
QString tempNameBeside(const QString& fileName)
{
    const QFileInfo fi(fileName);
    QTemporaryFile t(fi.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(fi.fileName())));
    t.setAutoRemove(false);
    if (!t.open())
        throw MapEngineError(QStringLiteral("Не удалось создать файл в папке \"%1\"").arg(fi.absolutePath()));
    const QString name = t.fileName();
    t.close();
    return name;
}

void moveInto(const QString& temp, const QString& fileName)
{
    // QFile::rename refuses to replace an existing file, so the target has to be removed first.
    QFile::remove(fileName);
    if (!QFile::rename(temp, fileName)) {
        QFile::remove(temp);
        throw MapEngineError(QStringLiteral("Не удалось записать файл \"%1\"").arg(fileName));
    }
}

// TIFF and GIF go through GDAL (Qt has no writers for them here).
void writeWithGdal(const QImage& image, const QString& path, const char* driverName)
{
    GDALDriver* mem = GdalDriver("MEM");
    GDALDriver* out = GdalDriver(driverName);
    if (!mem || !out)
        throw MapEngineError(QStringLiteral("Формат %1 недоступен").arg(QString::fromLatin1(driverName)));
    const int w = image.width(), h = image.height();
    const bool gif = QByteArray(driverName) == "GIF";
    // GIF holds one band of palette indexes, the other format three bands of red, green and blue.
    std::unique_ptr<GDALDataset> ds(mem->Create("", w, h, gif ? 1 : 3, GDT_Byte, nullptr));
    if (!ds)
        throw MapEngineError(QStringLiteral("Не удалось подготовить изображение"));
    CPLErr err = CE_None;
    if (gif) {
        const QImage ix = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        std::vector<GByte> buf(size_t(w) * h);
        // Copied row by row because QImage pads its rows to a multiple of 4 bytes, while the
        // buffer is packed. An indexed row 5 pixels wide takes 8 bytes in the image and 5 here.
        for (int y = 0; y < h; ++y)
            std::memcpy(&buf[size_t(y) * w], ix.constScanLine(y), size_t(w));
        GDALRasterBand* band = ds->GetRasterBand(1);
        err = band->RasterIO(GF_Write, 0, 0, w, h, buf.data(), w, h, GDT_Byte, 0, 0);
        GDALColorTable ct;
        const QList<QRgb> table = ix.colorTable();
        for (int i = 0; i < table.size(); ++i) {
            GDALColorEntry e{short(qRed(table[i])), short(qGreen(table[i])), short(qBlue(table[i])), 255};
            ct.SetColorEntry(i, &e);
        }
        band->SetColorTable(&ct);
    } else {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        std::vector<GByte> buf(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            std::memcpy(&buf[size_t(y) * w * 3], rgb.constScanLine(y), size_t(w) * 3);
        int bands[3] = {1, 2, 3};
        // The spacings describe interleaved pixels: 3 bytes to the next pixel, w * 3 to the next
        // row, 1 to the next band. The green of pixel (x, y) is thus at (y * w + x) * 3 + 1.
        err = ds->RasterIO(GF_Write, 0, 0, w, h, buf.data(), w, h, GDT_Byte, 3, bands, 3, w * 3, 1, nullptr);
    }
    if (err != CE_None)
        throw MapEngineError(QStringLiteral("Не удалось подготовить изображение"));
    // The picture is assembled in memory first because GDAL's GIF driver writes by copying a
    // finished dataset and cannot create an empty one to fill.
    GDALDataset* written =
        out->CreateCopy(path.toUtf8().constData(), ds.get(), FALSE, nullptr, nullptr, nullptr);
    if (!written)
        throw MapEngineError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                 .arg(path, QString::fromUtf8(CPLGetLastErrorMsg())));
    // Closing flushes the data to disk, so it has to happen before the caller renames the file.
    GDALClose(written);
}

} // namespace

int MapExport::FormatFromFileName(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // The position in this list is the format code, so the order must not change. "a.TIF" gives 4,
    // while "a.tiff" is not listed and gives 3.
    static const QStringList order = {QStringLiteral("wmf"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                      QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("png"),
                                      QStringLiteral("psd")};
    const int i = order.indexOf(ext);
    return i < 0 ? 3 : i;
}

QSize MapExport::PixelSize(const Map& map, double width, double height)
{
    const double inchW = ConvertDistance(map.PaperUnit(), unit::Inch, width);
    const double inchH = ConvertDistance(map.PaperUnit(), unit::Inch, height);
    // At least one pixel each way, however small the paper size. For example, 10 cm at 96 dpi is
    // 3.937 inches, or 377.95 pixels, rounded to 378.
    return QSize(std::max(1, int(std::lround(inchW * map.Dpi()))),
                 std::max(1, int(std::lround(inchH * map.Dpi()))));
}

void MapExport::ExportMap(Map& map, const QString& fileName, int format, double width, double height,
                          const MapRenderer::UserDrawFn& userDraw)
{
    if (format == 6)
        throw MapEngineError(QStringLiteral("Экспорт в формат Adobe Photoshop (.psd) не поддерживается"));
    if (format < 0 || format > 6)
        throw MapEngineError(QStringLiteral("Неизвестный формат экспорта: %1").arg(format));
    const double cmW = ConvertDistance(map.PaperUnit(), unit::Centimeter, width);
    const double cmH = ConvertDistance(map.PaperUnit(), unit::Centimeter, height);
    // Written as a negated condition so that NaN is refused too. The small tolerance lets through
    // a size of exactly 100 cm that the unit conversion has rounded slightly upwards.
    if (!(cmW > 0 && cmW <= 100.0 + 1e-9))
        throw MapEngineError(QStringLiteral("Ширина должна быть больше 0 и не больше 100 см"));
    if (!(cmH > 0 && cmH <= 100.0 + 1e-9))
        throw MapEngineError(QStringLiteral("Высота должна быть больше 0 и не больше 100 см"));
    if (fileName.isEmpty())
        throw MapEngineError(QStringLiteral("Не задано имя файла"));

    const QSize px = PixelSize(map, width, height);
    // Lay the view out at the picture's pixel size for the render, then put the map back; the
    // views showing the map hear nothing of it.
    const int oldW = map.Width(), oldH = map.Height();
    const double zoom = map.Zoom();
    const double cx = map.CenterX(), cy = map.CenterY();
    QImage image;
    // Made before the map is touched and outside the try block: if this throws, there is nothing
    // to put back or remove.
    const QString temp = tempNameBeside(fileName);
    try {
        {
            const QSignalBlocker block(&map);
            map.SetSize(px.width(), px.height());
            // Zoom and centre are applied again after the size, here and at both restores, so that
            // they hold for the new size whatever SetSize does to them.
            map.ZoomTo(zoom, cx, cy);
        }
        MapRenderer r(map);
        r.SetUserDraw(userDraw);
        if (format == 0) {
            QSvgGenerator svg;
            svg.setFileName(temp);
            svg.setSize(px);
            // The view box equals the pixel size, so one SVG unit is one pixel of the layout.
            svg.setViewBox(QRect(QPoint(0, 0), px));
            svg.setResolution(int(std::lround(map.Dpi())));
            svg.setTitle(QFileInfo(fileName).completeBaseName());
            QPainter p;
            if (!p.begin(&svg))
                throw MapEngineError(QStringLiteral("Не удалось записать файл \"%1\"").arg(fileName));
            r.Render(p, QRectF(QPointF(0, 0), QSizeF(px)));
            // The painter must finish before the file is moved, since the generator completes the
            // document at the end of painting.
            p.end();
        } else {
            image = QImage(px, QImage::Format_ARGB32_Premultiplied);
            // QImage keeps its resolution in dots per metre: 96 dpi / 0.0254 gives 3780.
            image.setDotsPerMeterX(int(std::lround(map.Dpi() / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(map.Dpi() / 0.0254)));
            QPainter p(&image);
            r.Render(p, QRectF(QPointF(0, 0), QSizeF(px)));
            p.end();
        }
        {
            // The map is put back before the encoding, which needs the image alone.
            const QSignalBlocker block(&map);
            map.SetSize(oldW, oldH);
            map.ZoomTo(zoom, cx, cy);
        }
        switch (format) {
        case 0:
            break;
        case 2:
            writeWithGdal(image, temp, "GIF");
            break;
        case 4:
            writeWithGdal(image, temp, "GTiff");
            break;
        default: {
            const char* fmt = format == 1 ? "BMP" : format == 5 ? "PNG" : "JPEG";
            // The format is named explicitly because the temporary name ends in random characters,
            // not in a picture extension.
            QImageWriter w(temp, fmt);
            if (format == 3)
                w.setQuality(90);
            // PNG keeps the alpha channel; BMP and JPEG get an opaque copy.
            const QImage out = format == 5 ? image : image.convertToFormat(QImage::Format_RGB32);
            if (!w.write(out))
                throw MapEngineError(
                    QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, w.errorString()));
        }
        }
        moveInto(temp, fileName);
    } catch (...) {
        // By now unwinding has destroyed the painter and the generator or writer, so the file is
        // no longer held open. Removing it again after moveInto has done so is harmless, as is
        // restoring a map that was already restored.
        QFile::remove(temp);
        const QSignalBlocker block(&map);
        map.SetSize(oldW, oldH);
        map.ZoomTo(zoom, cx, cy);
        throw;
    }
}

} // namespace engine
