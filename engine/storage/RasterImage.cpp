/*
 * Opens the image behind a raster layer and serves its pixels and placement. Both openers build a
 * new object, open the GDAL dataset through openImage, fill the affine transform gt_ and its
 * inverse inv_, and throw before returning if a step fails, so the caller gets a complete object
 * or none. PixelToMap, MapToPixel and Bounds then work from those numbers alone, without GDAL.
 * Read takes mutex_ for the dataset and the one-entry picture cache, and Reload runs the matching
 * opener again and moves its result in under the same lock.
 */
#include "engine/storage/RasterImage.h"

#include "engine/MapEngineError.h"
#include "engine/storage/RasterTabFile.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"
#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gdal_alg.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

const char* const ImageSuffixes[] = {"jpg", "jpeg", "bmp", "tif", "tiff", "gif", "png", "sid", "ecw", "jp2"};

// Compares the whole suffix, given without its dot and in either case: "TIF" matches, "tif2" and
// an empty suffix do not.
bool isImageSuffix(const QString& suffix)
{
    for (const char* s : ImageSuffixes)
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Must be asked straight after the failing call, since a later GDAL error replaces the text. GDAL
// may leave no message at all, hence the fallback wording.
QString gdalReason()
{
    const QString text = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
    return text.isEmpty() ? QStringLiteral("формат не распознан") : text;
}

// The caller owns the returned dataset and must close it with GDALClose. The result is not null: a
// failed open leaves by exception.
GDALDataset* openDataset(const QString& path)
{
    // GDALOpenEx finds only registered drivers, so this has to come first.
    RegisterGdalDrivers();
    QuietGdalErrors quiet;
    const QByteArray name = QFile::encodeName(path);
    auto* ds = static_cast<GDALDataset*>(GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                                    ImageRasterDrivers(), nullptr, nullptr));
    if (!ds)
        throw MapEngineError(QStringLiteral("Не удается открыть растр \"%1\": %2").arg(path, gdalReason()));
    // Read takes band 1 for granted and Bounds needs a real size, so a file that opens without
    // pixels is refused here. No object owns the dataset yet, so it is closed before the throw.
    if (ds->GetRasterCount() < 1 || ds->GetRasterXSize() < 1 || ds->GetRasterYSize() < 1) {
        GDALClose(ds);
        throw MapEngineError(
            QStringLiteral("Не удается открыть растр \"%1\": в файле нет изображения").arg(path));
    }
    return ds;
}

// The band of a colour interpretation, 0 when there is none.
int bandOf(GDALDataset* ds, GDALColorInterp what)
{
    for (int i = 1; i <= ds->GetRasterCount(); ++i)
        if (ds->GetRasterBand(i)->GetColorInterpretation() == what)
            return i;
    return 0;
}

} // namespace

RasterImage::~RasterImage()
{
    closeDataset();
}

// Clearing the pointer makes a second call harmless and lets Read see that nothing is open.
void RasterImage::closeDataset()
{
    if (ds_)
        GDALClose(ds_);
    ds_ = nullptr;
}

bool RasterImage::IsRasterFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    // The suffix .tab does not tell a raster table from other tables, so the file's head is read.
    // Images are judged by suffix alone; whether the file exists is not looked at.
    if (suffix.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
        return RasterTabFile::IsRasterTable(path);
    return isImageSuffix(suffix);
}

// Expects ds_ to be null, as on a newly made object: a dataset already held would be overwritten
// without being closed.
void RasterImage::openImage(const QString& path)
{
    ds_ = openDataset(path);
    width_ = ds_->GetRasterXSize();
    height_ = ds_->GetRasterYSize();
}

std::shared_ptr<RasterImage> RasterImage::OpenTable(const QString& tabPath)
{
    RasterTabFile tab;
    QString error;
    if (!RasterTabFile::Read(tabPath, tab, error))
        throw MapEngineError(error);
    const QString what = QStringLiteral("Растровая таблица \"%1\": ").arg(tabPath);
    if (!tab.HasFileLine || tab.ImageFile.isEmpty())
        throw MapEngineError(what + QStringLiteral("не указан файл изображения (строка File)"));
    if (tab.CoordSysClause.isEmpty())
        throw MapEngineError(what + QStringLiteral("не указана система координат (строка CoordSys)"));
    // An affine transform has six unknowns and a point gives two equations, so three points are
    // the minimum. Points that did not parse were dropped earlier: four lines with one unreadable
    // leave three and pass.
    if (tab.Points.size() < 3)
        throw MapEngineError(what + QStringLiteral("найдено точек привязки менее 3-х"));

    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<RasterImage> r(new RasterImage);
    r->fileSpec_ = tabPath;
    r->fromTable_ = true;
    try {
        r->coordSys_ = CoordSys::FromClause(tab.CoordSysClause);
    } catch (const MapEngineError& e) {
        // The inner error comes from the clause alone, so the table's path is put in front before
        // it goes on.
        throw MapEngineError(what + e.text());
    }
    r->styles_ = tab.Styles;

    // The image: as named, else the same name found ignoring case (tables come from Windows folders).
    QString image = tab.ImageFile;
    if (!QFileInfo::exists(image)) {
        const QFileInfo fi(image);
        // Only the file name is matched without regard to case; the folder has to exist as
        // spelled. If nothing matches, the name stays as written and openImage throws with it.
        const QString found =
            FileNameNoCase(fi.absoluteDir().entryList(QDir::Files | QDir::Hidden, QDir::Name), fi.fileName());
        if (!found.isEmpty())
            image = fi.absoluteDir().filePath(found);
    }
    r->imageFile_ = image;
    r->openImage(image);

    std::vector<GDAL_GCP> gcps(static_cast<size_t>(tab.Points.size()));
    for (size_t i = 0; i < gcps.size(); ++i) {
        const RasterControlPoint& p = tab.Points[qsizetype(i)];
        GDAL_GCP& g = gcps[i];
        // Clears the height and the text pointers of the GDAL struct, for which the table gives no
        // values.
        g = GDAL_GCP{};
        g.dfGCPPixel = p.PixelX;
        g.dfGCPLine = p.PixelY;
        g.dfGCPX = p.X;
        g.dfGCPY = p.Y;
    }
    // Approximate fits are accepted: four hand-placed points rarely fit an affine exactly.
    if (!GDALGCPsToGeoTransform(int(gcps.size()), gcps.data(), r->gt_, TRUE))
        throw MapEngineError(what + QStringLiteral("точки привязки лежат на одной прямой"));
    // MapToPixel needs the inverse, so a transform that cannot be inverted is refused here, not at
    // first use.
    if (!GDALInvGeoTransform(r->gt_, r->inv_))
        throw MapEngineError(what + QStringLiteral("точки привязки не задают положение растра"));
    return r;
}

std::shared_ptr<RasterImage> RasterImage::OpenImage(const QString& imagePath, const CoordSys& plainSystem)
{
    std::shared_ptr<RasterImage> r(new RasterImage);
    r->fileSpec_ = imagePath;
    r->imageFile_ = imagePath;
    // Kept so that Reload can call this opener again with the same fallback system.
    r->plainSystem_ = plainSystem;
    r->openImage(imagePath);
    if (r->ds_->GetGeoTransform(r->gt_) != CE_None)
        throw MapEngineError(
            QStringLiteral("Растр \"%1\" не привязан: нет ни файла привязки, ни привязки в самом файле")
                .arg(imagePath));
    if (!GDALInvGeoTransform(r->gt_, r->inv_))
        throw MapEngineError(QStringLiteral("Растр \"%1\": неверная привязка").arg(imagePath));
    // The fallback is set first and replaced only if the image names a system that converts, so a
    // throw below leaves plainSystem in force.
    r->coordSys_ = plainSystem;
    if (const OGRSpatialReference* srs = r->ds_->GetSpatialRef()) {
        try {
            r->coordSys_ = CoordSys::FromSpatialReference(*srs);
        } catch (const MapEngineError&) {
            // A system MapInfo cannot express: the numbers are taken as plain ones.
        }
    }
    return r;
}

void RasterImage::Reload()
{
    // Opened before the lock is taken: a slow open does not hold up Read, and a throw leaves this
    // object as it was.
    std::shared_ptr<RasterImage> fresh =
        fromTable_ ? OpenTable(fileSpec_) : OpenImage(fileSpec_, plainSystem_);
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap hands the old dataset to `fresh`, whose destructor closes it. The lock is declared
    // later than `fresh`, so it is released first and the closing happens outside it.
    std::swap(ds_, fresh->ds_);
    imageFile_ = fresh->imageFile_;
    coordSys_ = fresh->coordSys_;
    styles_ = fresh->styles_;
    std::copy(fresh->gt_, fresh->gt_ + 6, gt_);
    std::copy(fresh->inv_, fresh->inv_ + 6, inv_);
    width_ = fresh->width_;
    height_ = fresh->height_;
    // The cached picture came from the old file and would otherwise be returned for the same
    // window and size.
    cached_ = QImage();
    cachedWindow_ = QRect();
    cachedSize_ = QSize();
}

// With gt_ = {100, 2, 0, 500, 0, -2}, pixel (10, 5) gives x = 100 + 20 = 120 and y = 500 - 10 =
// 490.
Point RasterImage::PixelToMap(double px, double py) const
{
    return {gt_[0] + px * gt_[1] + py * gt_[2], gt_[3] + px * gt_[4] + py * gt_[5]};
}

// The inverse of that example is {-50, 0.5, 0, 250, 0, -0.5}: (120, 490) gives -50 + 60 = 10 and
// 250 - 245 = 5 again.
Point RasterImage::MapToPixel(const Point& p) const
{
    return {inv_[0] + p.X * inv_[1] + p.Y * inv_[2], inv_[3] + p.X * inv_[4] + p.Y * inv_[5]};
}

Rectangle RasterImage::Bounds() const
{
    // Under rotation any corner may hold an extreme, so two opposite corners would not be enough.
    const Point c[4] = {PixelToMap(0, 0), PixelToMap(width_, 0), PixelToMap(width_, height_),
                        PixelToMap(0, height_)};
    Rectangle r(c[0].X, c[0].Y, c[0].X, c[0].Y);
    for (const Point& p : c)
        r = r.United(Rectangle(p.X, p.Y, p.X, p.Y));
    return r;
}

QImage RasterImage::Read(const QRect& asked, const QSize& size) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Clipped under the lock, because Reload may change the size. `size` then applies to the
    // clipped part: if 100 of 200 asked columns lie inside the image, those 100 fill the whole
    // width.
    const QRect window = asked.intersected(QRect(0, 0, width_, height_));
    if (!ds_ || window.isEmpty() || size.isEmpty())
        return QImage();
    // The key is the clipped window, so requests that differ only outside the image share one
    // entry. Returning a QImage shares its pixels instead of copying them.
    if (window == cachedWindow_ && size == cachedSize_ && !cached_.isNull())
        return cached_;

    const int bw = size.width(), bh = size.height();
    const size_t n = size_t(bw) * size_t(bh);
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    // Picks existing samples and does not average them: blended palette indexes would name
    // unrelated colours, and blended edges would no longer equal the transparent colour.
    extra.eResampleAlg = GRIORA_NearestNeighbour;
    QuietGdalErrors quiet;

    const int bands = ds_->GetRasterCount();
    int red = bandOf(ds_, GCI_RedBand), green = bandOf(ds_, GCI_GreenBand), blue = bandOf(ds_, GCI_BlueBand);
    const int alpha = bandOf(ds_, GCI_AlphaBand);
    GDALColorTable* palette = ds_->GetRasterBand(1)->GetColorTable();
    // One missing colour is enough to fall back. Three unlabelled bands without a palette are read
    // as 1, 2, 3; grey with alpha reads band 1 three times and keeps its alpha band.
    if (!(red && green && blue)) {
        if (bands >= 3 && !palette) {
            red = 1;
            green = 2;
            blue = 3;
        } else {
            red = green = blue = 1; // grey or paletted
        }
    }
    int bandMap[4] = {red, green, blue, alpha};
    const int count = alpha ? 4 : 3;
    std::vector<GByte> buf(n * size_t(count));
    // Samples arrive interleaved: `count` bytes from pixel to pixel, count * bw from row to row, 1
    // from band to band. With bw = 4 and count = 3, pixel x = 2, y = 1 starts at byte 12 + 6 = 18.
    // GSpacing widens the row step before the multiplication.
    if (ds_->RasterIO(GF_Read, window.x(), window.y(), window.width(), window.height(), buf.data(), bw, bh,
                      GDT_Byte, count, bandMap, count, GSpacing(count) * bw, 1, &extra) != CE_None)
        return QImage();

    QImage img(bw, bh, QImage::Format_ARGB32);
    const bool clear = Transparent();
    const qint32 key = TransparentColour();
    // Red sits in the low byte: 33023 is 0x0080FF, giving kr = 255, kg = 128, kb = 0.
    const int kr = key & 0xFF, kg = (key >> 8) & 0xFF, kb = (key >> 16) & 0xFF;
    for (int y = 0; y < bh; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const GByte* src = buf.data() + size_t(y) * size_t(bw) * size_t(count);
        for (int x = 0; x < bw; ++x, src += count) {
            int r = src[0], g = src[1], b = src[2], a = alpha ? src[3] : 255;
            if (palette) {
                // Here src[0] is a palette index. An index past the palette's end has no entry,
                // and the raw value then stays as the colour. A separate alpha band outranks the
                // entry's own alpha.
                const GDALColorEntry* e = palette->GetColorEntry(src[0]);
                if (e) {
                    r = e->c1;
                    g = e->c2;
                    b = e->c3;
                    a = alpha ? a : e->c4;
                }
            }
            // Compared after the palette lookup, so the key is matched as a colour and not as an
            // index. It overrides the alpha found so far.
            if (clear && r == kr && g == kg && b == kb)
                a = 0;
            line[x] = qRgba(r, g, b, a);
        }
    }
    // Stored only after a successful read, so a failed one is tried again at the next call.
    cached_ = img;
    cachedWindow_ = window;
    cachedSize_ = size;
    return img;
}

} // namespace engine
