// The image of a raster layer: a MapInfo raster table (its image placed by three or more control
// points, the affine fit rotation included) or an image georeferenced by itself (GeoTIFF, world
// file). Pixels are read through GDAL a window at a time, at the size the view needs (GDAL serves
// reduced sizes from overviews), with the table's transparent colour cleared.
// Reading is safe from any thread (one lock round the GDAL dataset).
#pragma once

#include "engine/coords/CoordSys.h"
#include "engine/geometry/Point.h"
#include "engine/geometry/Rectangle.h"

#include <QImage>
#include <QMap>
#include <QRect>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class GDALDataset;

namespace engine {

class RasterImage {
public:
    // A raster .tab (Type "RASTER", File, three or more control points, CoordSys). Throws
    // MapEngineError with the reason when the table or its image cannot be used.
    static std::shared_ptr<RasterImage> OpenTable(const QString& tabPath);
    // An image with its own placement (GeoTIFF tags or a world file beside it). An image without a
    // coordinate system of its own takes `plainSystem`. Throws MapEngineError for an image without
    // placement or one GDAL cannot read.
    static std::shared_ptr<RasterImage> OpenImage(const QString& imagePath, const CoordSys& plainSystem);
    // Whether a path names a raster the engine opens as a raster layer: a .tab of Type "RASTER" or
    // an image file (jpg, jpeg, bmp, tif, tiff, gif, png, sid, ecw, jp2).
    static bool IsRasterFile(const QString& path);

    ~RasterImage();
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    QString FileSpec() const { return fileSpec_; } // the .tab, or the image opened directly
    QString ImageFile() const { return imageFile_; }
    engine::CoordSys TableCoordSys() const { return coordSys_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixel (column, row; 0,0 = top-left corner of the image) -> table coordinates, and back.
    Point PixelToMap(double px, double py) const;
    Point MapToPixel(const Point& p) const;
    // pixel -> map: x = G[0] + px*G[1] + py*G[2], y = G[3] + px*G[4] + py*G[5].
    const double* GeoTransform() const { return gt_; }
    // Extent of the four image corners in the table's system.
    Rectangle Bounds() const;

    // RasterStyle values of the table (4: transparency on when 1; 7: transparent colour).
    QMap<int, qint64> Styles() const { return styles_; }
    bool Transparent() const { return styles_.value(4, 0) == 1 && styles_.contains(7); }
    qint32 TransparentColour() const { return static_cast<qint32>(styles_.value(7, 0)); }

    // The pixels of `window` (image pixels, clipped to the image) scaled to `size`, as ARGB32;
    // pixels of the transparent colour (when transparency is on) and of an alpha band are see-through.
    // A null image when the window is empty or GDAL fails. The last read is kept for repaints.
    QImage Read(const QRect& window, const QSize& size) const;

    // Opens the files again (another program may have changed them). Throws as the openers do;
    // the old state stays on failure.
    void Reload();

private:
    RasterImage() = default;
    void openImage(const QString& path);
    void closeDataset();

    QString fileSpec_, imageFile_;
    bool fromTable_ = false;
    CoordSys plainSystem_;
    CoordSys coordSys_;
    QMap<int, qint64> styles_;
    double gt_[6] = {0, 1, 0, 0, 0, -1};
    double inv_[6] = {0, 1, 0, 0, 0, -1};
    int width_ = 0, height_ = 0;

    mutable std::mutex mutex_;
    GDALDataset* ds_ = nullptr;
    mutable QRect cachedWindow_;
    mutable QSize cachedSize_;
    mutable QImage cached_;
};

} // namespace engine
