// One geocontainer raster of a map window: loads its raster table and ".gdc" file, registers the
// picture on the map (work layer with the four corner points, user-drawn layer "GEOCONTAINER: " +
// name, the map turned so the picture shows upright), and prepares and paints the picture of the
// current view from the level that suits the zoom.
#pragma once

#include "core/raster/GeoContainer.h"
#include "core/layers/MapXLayer.h"
#include "core/coords/Projections.h"
#include "core/raster/RasterRegistration.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <memory>

class QPainter;
class TMapXRasterLayer;

namespace engine {
class Map;
class Layer;
} // namespace engine

class TMapXRasterObject {
public:
    explicit TMapXRasterObject(TMapXRasterLayer* Owner);
    // Removes the drawing layer from the map (the map window removes the work layer itself).
    ~TMapXRasterObject();
    TMapXRasterObject(const TMapXRasterObject&) = delete;
    TMapXRasterObject& operator=(const TMapXRasterObject&) = delete;

    // Reads the table, opens the geocontainer and registers; failures are shown in error boxes.
    bool Load(const QString& TabFile);
    bool ReadTabFile(const QString& TabFile, QString& ImageFile, TRastrPoints& Points,
                     mxProjection& Projection);
    bool OpenGeoContainer(const QString& ImageFile);
    bool Register(const mxProjection& Projection, const TRastrPoints& Points);

    // Prepares ViewBitmap for the current view of the map.
    void Render();
    // Paints ViewBitmap at the place the current view gives it.
    void PaintTo(QPainter& Painter);
    // Asks the map to draw again, so the prepared picture reaches the screen.
    void RefreshLayer();
    // Reads the source rectangle of a level (1-based) scaled onto the whole Bitmap (24-bit). A failure
    // shows "Операция: Копирование части изображения из файла" with the reason.
    bool ReadImagePart(int Level, QImage& Bitmap, const QRect& Source);

    engine::Map& Map() const;
    engine::Layer* DrawLayer() const;

    TMapXRasterLayer* Owner = nullptr;
    QString TabFile;
    QString LayerName;
    // The record of the work layer; owned here: the map window lists it but does not free it.
    std::unique_ptr<TMapXLayer> WorkLayer;
    QString DrawLayerName;
    TMapRect PixelRect;
    TMapRect UnrotatedWorldRect;
    TMapRect WorldCorners; // top-left, bottom-left, top-right, bottom-right
    double Rotation = 0.0;
    TMapPoint Centre;
    QImage ViewBitmap; // 24 bits per pixel, the size of its place on screen
    int ImageWidth = 0;
    int ImageHeight = 0;
    TGeoContainer Container; // the open ".gdc" file with its header and level headers
    TMapRect WindowRect;
    TMapRect VisibleWorldRect;
    TMapRect VisibleScreenRect;
    TMapRect VisiblePixelRect;
    bool Transparent = true;
    QRgb TransparentColor = qRgb(255, 255, 255);
    bool Smooth = true;
    // What the last render read: the level (0 when nothing) and the rectangle of that level.
    int LastLevel = 0;
    QRect LastSource;

private:
    QImage paintImage_; // ViewBitmap with the transparent colour cleared, made at the first paint
    bool paintImageValid_ = false;
};
