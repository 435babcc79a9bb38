// The raster container of a map window: keeps its geocontainer rasters and draws them. Rendering is
// deferred on a 1 ms timer and cooperative: the cycle first lets pending events run, and a newer view
// change stops it between two rasters and schedules a new one, so panning never waits for a picture.
#pragma once

#include "app/mapwindow/RasterObject.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QPainter;
class TMapXLayer;

namespace engine {
class Map;
class MapView;
class Layer;
} // namespace engine

class TMapXRasterLayer : public QObject {
    Q_OBJECT
public:
    explicit TMapXRasterLayer(engine::Map& Map, QObject* Parent = nullptr);
    ~TMapXRasterLayer() override;

    engine::Map& Map() const { return *map_; }
    const QList<TMapXRasterObject*>& Objects() const { return objects_; }
    bool Idle() const { return idle_; }
    bool TimerActive() const { return timer_.isActive(); }
    // The work-layer record of the raster added last (owned by its object).
    TMapXLayer* LastWorkLayer = nullptr;

    // Loads and registers a raster table whose image has a geocontainer; false (shown) on failure.
    bool AddRaster(const QString& TabFile);
    // Frees the first raster whose LayerName is LayerName (case-sensitive).
    bool RemoveRaster(const QString& LayerName);
    void Stop();
    void Start();
    // On every view change: stops a render under way and schedules a new one.
    void Redraw();
    // Renders every raster at once, without stop checks.
    void RenderNow();
    void PaintAll(QPainter& Painter);
    // Paints the raster whose drawing layer is Layer (the view's user-layer drawing event).
    void PaintLayer(const engine::Layer& Layer, QPainter& Painter);
    // Connects a map view showing this map: view changes redraw, user-layer drawing paints.
    void AttachToView(engine::MapView& View);
    // The timer's handler: one render cycle.
    void OnTimerRender();

private:
    engine::Map* map_;
    QList<TMapXRasterObject*> objects_;
    QTimer timer_;
    bool idle_ = false;
};

// True when Container is given and one of its rasters has the layer name Name (case-sensitive).
bool IsRasterObjectLayer(const QString& Name, const TMapXRasterLayer* Container);
