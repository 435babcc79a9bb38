/*
 * Loads one georeferenced raster, ties it to the map and prepares the bitmap for the current view.
 * Load works in a fixed order: the container must be open before Register, which needs the image
 * size to find the world corners. Render intersects the window with the unrotated raster
 * rectangle, converts the visible part to pixels of a suitable level and reads it into ViewBitmap.
 * PaintTo reads nothing from the file; it draws the last bitmap where the current view puts it. An
 * empty ViewBitmap means there is nothing to paint.
 */
#include "app/mapwindow/RasterObject.h"

#include "core/layers/LayerLookup.h"
#include "core/geometry/MapRects.h"
#include "core/base/Messages.h"
#include "app/mapwindow/RasterLayer.h"
#include "core/raster/RasterTable.h"
#include "core/layers/WorkLayers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

const QString kCaption = QStringLiteral("Ошибка");

void fail(const QString& Operation, const QString& Reason)
{
    ShowOperationError(Operation, Reason, kCaption);
}

// Register treats two coordinate systems as equal when these texts are equal.
QString describe(const engine::CoordSys& CS)
{
    QString text;
    DescribeCoordSys(CS, true, text);
    return text;
}

} // namespace

TMapXRasterObject::TMapXRasterObject(TMapXRasterLayer* Owner) : Owner(Owner)
{
    ViewBitmap = QImage(0, 0, QImage::Format_RGB888);
}

TMapXRasterObject::~TMapXRasterObject()
{
    Container.Close();
    // The name is empty when registration never got as far as the drawing layer or has already
    // taken it back, and then there is nothing to remove.
    if (!DrawLayerName.isEmpty() && Owner)
        MapRemoveLayer(Map(), DrawLayerName);
}

engine::Map& TMapXRasterObject::Map() const
{
    return Owner->Map();
}

engine::Layer* TMapXRasterObject::DrawLayer() const
{
    return DrawLayerName.isEmpty() ? nullptr : Map().Layers().Find(DrawLayerName);
}

bool TMapXRasterObject::Load(const QString& File)
{
    TabFile = File;
    if (!MakeUniqueLayerName(Map(), File, LayerName))
        return false;
    QString image;
    TRastrPoints points;
    mxProjection projection;
    // The chain stops at the first failure and leaves the object partly filled. AddRaster then
    // destroys it, so a failed object is not meant to be loaded again.
    return ReadTabFile(File, image, points, projection) && OpenGeoContainer(image) &&
           Register(projection, points);
}

bool TMapXRasterObject::ReadTabFile(const QString& File, QString& ImageFile, TRastrPoints& Points,
                                    mxProjection& Projection)
{
    return ReadRasterTable(File, ImageFile, Points, Projection);
}

bool TMapXRasterObject::OpenGeoContainer(const QString& ImageFile)
{
    const QString operation = QStringLiteral("Загрузка геоконтейнера");
    const QString file = GeoContainerFileOf(ImageFile);
    if (!QFileInfo(file).isFile()) {
        fail(operation, QStringLiteral("Файл \"") + file + QStringLiteral("\" не существует."));
        return false;
    }
    QString reason;
    if (!Container.Open(file, reason)) {
        Container.Close();
        fail(operation, reason);
        return false;
    }
    ImageWidth = Container.ImageWidth();
    ImageHeight = Container.ImageHeight();
    return true;
}

// The checks come first and the map is changed only after they pass. From there on, each handled
// engine error removes the layers added so far and restores the numeric coordinate system before
// returning false.
bool TMapXRasterObject::Register(const mxProjection& Projection, const TRastrPoints& Points)
{
    engine::Map& map = Map();
    engine::CoordSys cs;
    if (!ProjectionToCoordSys(Projection, cs))
        return false;
    const QString description = describe(cs);

    // Layers that must agree with this raster: ordinary rasters and the other geocontainers.
    QList<engine::Layer*> rasters;
    // Collected before this raster adds its own layers, so it is not compared with itself.
    for (const auto& layer : map.Layers())
        if (layer->Type() == engine::Layer::Raster || IsRasterObjectLayer(layer->Name(), Owner))
            rasters.append(layer.get());
    for (engine::Layer* layer : std::as_const(rasters))
        if (describe(layer->CoordSys()) != description) {
            fail(QStringLiteral("Установка проекции"),
                 QStringLiteral("В карте есть растровые слои с другими проекциями. Открыть растр в этой "
                                "карте нельзя."));
            return false;
        }
    if (cs.Type() != 0 && cs.Units() != 7) {
        fail(QStringLiteral("Установка проекции"),
             QStringLiteral("Поддерживаются растры только в проекции План-схема (метры)."));
        return false;
    }

    MakeMapRect(PixelRect, 0, 0, ImageWidth, ImageHeight);
    switch (RegisterRasterPoints(Points, ImageWidth, ImageHeight, WorldCorners)) {
    case 0:
        break;
    case 1:
        fail(QStringLiteral("Привязка растра"), QStringLiteral("Точек для привязки менее 3-х."));
        return false;
    case 2:
        fail(QStringLiteral("Привязка растра"), QStringLiteral("Нет точек для горизонтальной привязки."));
        return false;
    default:
        fail(QStringLiteral("Привязка растра"), QStringLiteral("Нет точек для вертикальной привязки."));
        return false;
    }
    Rotation = RasterRotation(WorldCorners);
    // Corners 0 and 3 are opposite, so their midpoint is the centre: (100, 200) and (300, 80) give
    // (200, 140). Render and PaintTo pass the same centre and rotation to their conversions, so
    // the three values must stay together.
    SetMapPoint(Centre, (WorldCorners.P[0].X + WorldCorners.P[3].X) / 2,
                (WorldCorners.P[0].Y + WorldCorners.P[3].Y) / 2);
    RotateMapRect(WorldCorners, Centre, false, UnrotatedWorldRect, Rotation);

    // The coordinate system is built a second time because its bounds come from the corners, which
    // were not known when the first one was made for the comparison above.
    mxProjection bounded = Projection;
    bounded.CoordSys.Bounds.XMin = std::min(WorldCorners.P[0].X, WorldCorners.P[1].X);
    bounded.CoordSys.Bounds.YMin = std::min(WorldCorners.P[0].Y, WorldCorners.P[1].Y);
    bounded.CoordSys.Bounds.XMax = std::max(WorldCorners.P[2].X, WorldCorners.P[3].X);
    bounded.CoordSys.Bounds.YMax = std::max(WorldCorners.P[2].Y, WorldCorners.P[3].Y);
    if (!ProjectionToCoordSys(bounded, cs))
        return false;

    // The map turns against the raster: a raster rotation of 5 needs a map rotation of -5. If
    // other rasters are present, the map must already stand at exactly this value; if there are
    // none, the current rotation is simply replaced at the end.
    const double mapRotation = -Rotation;
    for (engine::Layer* layer : std::as_const(rasters)) {
        Q_UNUSED(layer);
        if (map.Rotation() != mapRotation) {
            fail(QStringLiteral("Установка поворота карты"),
                 QStringLiteral("В карте есть растровые слои с другими заданными поворотами карт."));
            return false;
        }
    }

    // The numeric system is switched only while the layers are built, and each return below puts
    // the saved one back, on success too. The display system stays set to the raster's after
    // success.
    const engine::CoordSys savedNumeric = map.NumericCoordSys();
    try {
        map.SetDisplayCoordSys(cs);
        map.SetNumericCoordSys(cs);
    } catch (const engine::MapEngineError& e) {
        map.SetNumericCoordSys(savedNumeric);
        fail(QStringLiteral("Установка проекции карты"), e.text());
        return false;
    }

    std::shared_ptr<engine::Layer> work;
    try {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("nnn"), 10);
        engine::LayerInfo info(engine::LayerInfo::Temporary);
        info.AddParameter(QStringLiteral("Name"), LayerName);
        info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
        info.AddParameter(QStringLiteral("CoordSys"), cs);
        info.AddParameter(QStringLiteral("Fields"), fields);
        // Count() + 1 asks for the place after the last layer: with 4 layers this one goes to 5,
        // and the drawing layer added later goes to 6.
        engine::Layer& added = map.Layers().Add(info, map.Layers().Count() + 1);
        // Add gives only a reference, while the layer record holds a shared pointer, so the
        // pointer is fetched by index.
        work = map.Layers().ItemPtr(map.Layers().IndexOf(&added));
        work->SetSelectable(false);
    } catch (const engine::MapEngineError& e) {
        map.SetNumericCoordSys(savedNumeric);
        fail(QStringLiteral("Создание рабочего слоя растра"), e.text());
        return false;
    }
    try {
        const engine::Style style = map.DefaultStyle();
        for (const TMapPoint& p : WorldCorners.P)
            work->AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(p.X, p.Y), style));
    } catch (const engine::MapEngineError& e) {
        // The work layer already exists at this point, so undoing means removing it by name as
        // well as restoring the numeric system.
        MapRemoveLayer(map, LayerName);
        map.SetNumericCoordSys(savedNumeric);
        fail(QStringLiteral("Создание точечных объектов - границ слоя"), e.text());
        return false;
    }
    WorkLayer = std::make_unique<TMapXLayer>(work);
    WorkLayer->Map = &map;
    WorkLayer->LayerType = 2;
    WorkLayer->FileName = TabFile;
    work->SetSelectable(false);
    work->SetEditable(false);

    const QString drawName = QStringLiteral("GEOCONTAINER: ") + LayerName;
    try {
        map.Layers().AddUserDrawLayer(drawName, map.Layers().Count() + 1);
        // Set only after the layer has been added, because DrawLayer() and the destructor take a
        // non-empty name to mean that the layer exists.
        DrawLayerName = drawName;
    } catch (const engine::MapEngineError& e) {
        MapRemoveLayer(map, LayerName);
        WorkLayer.reset();
        map.SetNumericCoordSys(savedNumeric);
        fail(QStringLiteral("Создание слоя для рисования растра"), e.text());
        return false;
    }
    try {
        // The rotation comes last, so its failure has both layers to undo.
        map.SetRotation(mapRotation);
    } catch (const engine::MapEngineError& e) {
        MapRemoveLayer(map, LayerName);
        MapRemoveLayer(map, DrawLayerName);
        // Cleared so that the destructor does not try to remove the layer a second time.
        DrawLayerName.clear();
        WorkLayer.reset();
        map.SetNumericCoordSys(savedNumeric);
        fail(QStringLiteral("Установка поворота карты"), e.text());
        return false;
    }
    map.SetNumericCoordSys(savedNumeric);
    return true;
}

void TMapXRasterObject::Render()
{
    // The old results are dropped first, so each early return below leaves an empty bitmap and
    // level 0 instead of the picture of an earlier view.
    VisibleScreenRect = TMapRect{};
    ViewBitmap = QImage(0, 0, QImage::Format_RGB888);
    paintImageValid_ = false;
    LastLevel = 0;
    LastSource = QRect();
    engine::Map& map = Map();
    engine::Layer* draw = DrawLayer();
    engine::Layer* work = WorkLayer ? WorkLayer->Layer.get() : nullptr;
    if (!work || !Container.LevelCount())
        return;
    // The drawing layer copies the visibility of the work layer. This has to come before the
    // return for a hidden layer, or hiding the work layer would not reach the drawing layer.
    if (draw)
        draw->SetVisible(work->Visible());
    if (!work->Visible())
        return;
    // Both zoom limits are inclusive: with limits 1 and 10 the raster is still drawn at exactly 1
    // and at exactly 10.
    if (work->ZoomLayer() && !(work->ZoomMin() <= map.Zoom() && map.Zoom() <= work->ZoomMax()))
        return;

    TMapRect screen;
    MakeMapRect(screen, 0, 0, map.Width(), map.Height());
    // Flag 1 converts from screen to world, and flag 0 further down converts back. Passing the
    // raster's rotation keeps the window in the same unrotated frame as UnrotatedWorldRect, so the
    // two can be intersected as plain rectangles.
    MapRectToScreen(screen, Centre, map, WindowRect, 1, Rotation);
    TMapRect frame;
    NormalizeMapRect(UnrotatedWorldRect, frame);
    if (IntersectMapRects(frame, WindowRect, VisibleWorldRect) != 3)
        return;
    MapRectToScreen(VisibleWorldRect, Centre, map, VisibleScreenRect, 0, Rotation);
    // These are pixels of the full-size image; they are scaled to the chosen level below.
    MapRectFromPoints(FramePointToPixel(UnrotatedWorldRect, ImageWidth, ImageHeight, VisibleWorldRect.P[0]),
                      FramePointToPixel(UnrotatedWorldRect, ImageWidth, ImageHeight, VisibleWorldRect.P[3]),
                      VisiblePixelRect);

    const double vw = std::round(MapRectWidth(VisibleScreenRect));
    const double vh = std::round(MapRectHeight(VisibleScreenRect));
    // The negated test also rejects NaN, which fails every comparison. A side of 1.4 rounds to 1
    // and is dropped, while 1.5 rounds to 2 and is kept. The upper limit bounds the bitmap's size
    // and keeps the conversion to int in range.
    if (!(vw >= 2 && vh >= 2) || vw > 32767 || vh > 32767)
        return;

    // Levels are counted from 1; a container with a single level needs no zoom calculation.
    int level = 1;
    if (Container.LevelCount() > 1) {
        const double t = ImageZoomPercent(map, WorldCorners.P[0], WorldCorners.P[3], ImageWidth);
        level = ChooseRasterLevel(t, Container.LevelCount());
    }
    const TGeoContainer::Level& lv = Container.LevelAt(level);
    const double sx = double(lv.Width) / ImageWidth, sy = double(lv.Height) / ImageHeight;
    // Rounds to a whole image pixel, scales, rounds again and clamps to the level. With an image
    // 4000 wide and a level 1000 wide the scale is 0.25, so pixel 1001.6 becomes 1002, then 250.5,
    // then 251.
    auto edge = [](double pixel, double scale, int limit) {
        return std::clamp<double>(std::round(std::round(pixel) * scale), 0, limit);
    };
    const double x1 = std::min(VisiblePixelRect.P[0].X, VisiblePixelRect.P[3].X);
    const double x2 = std::max(VisiblePixelRect.P[0].X, VisiblePixelRect.P[3].X);
    const double y1 = std::min(VisiblePixelRect.P[0].Y, VisiblePixelRect.P[3].Y);
    const double y2 = std::max(VisiblePixelRect.P[0].Y, VisiblePixelRect.P[3].Y);
    const int left = int(edge(x1, sx, lv.Width)), right = int(edge(x2, sx, lv.Width));
    const int top = int(edge(y1, sy, lv.Height)), bottom = int(edge(y2, sy, lv.Height));
    // A thin strip can vanish in a coarse level: at scale 0.25 the edges 10 and 11 become 2.5 and
    // 2.75, and both round to 3.
    if (right <= left || bottom <= top)
        return;
    QImage view(int(vw), int(vh), QImage::Format_RGB888);
    if (view.isNull())
        return;
    const QRect source(left, top, right - left, bottom - top);
    // Reading goes into a local image, so a failed read leaves ViewBitmap empty, not half filled.
    if (!ReadImagePart(level, view, source))
        return;
    ViewBitmap = view;
    LastLevel = level;
    LastSource = source;
}

bool TMapXRasterObject::ReadImagePart(int Level, QImage& Bitmap, const QRect& Source)
{
    QString reason;
    if (Container.ReadPart(Level, Source, Bitmap, Smooth, reason))
        return true;
    fail(QStringLiteral("Копирование части изображения из файла"), reason);
    return false;
}

void TMapXRasterObject::PaintTo(QPainter& Painter)
{
    if (ViewBitmap.width() <= 1 || ViewBitmap.height() <= 1)
        return;
    engine::Map& map = Map();
    TMapRect target, window;
    // The target is worked out from the view as it is now, not as it was at the last Render. If
    // the map has moved or zoomed since, the old bitmap is shifted and stretched to its proper
    // place until a new one is ready.
    MapRectToScreen(VisibleWorldRect, Centre, map, target, 0, Rotation);
    MakeMapRect(window, 0, 0, map.Width(), map.Height());
    if (MapRectsApart(target, window, 1))
        return;
    // The converted copy is reused until the next Render clears the flag, so a change of
    // Transparent or TransparentColor shows only after another Render.
    if (!paintImageValid_) {
        paintImage_ = ViewBitmap.convertToFormat(QImage::Format_ARGB32);
        if (Transparent) {
            // Alpha is masked off on both sides and the match is exact: with the default white
            // key, a pixel of (254, 255, 255) stays opaque.
            const QRgb key = TransparentColor & RGB_MASK;
            for (int y = 0; y < paintImage_.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(paintImage_.scanLine(y));
                for (int x = 0; x < paintImage_.width(); ++x)
                    if ((line[x] & RGB_MASK) == key)
                        line[x] = 0;
            }
        }
        paintImageValid_ = true;
    }
    const QRectF to(std::round(target.P[0].X), std::round(target.P[0].Y), std::round(MapRectWidth(target)),
                    std::round(MapRectHeight(target)));
    Painter.save();
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Painter.drawImage(to, paintImage_);
    Painter.restore();
}

void TMapXRasterObject::RefreshLayer()
{
    Map().Refresh();
}
