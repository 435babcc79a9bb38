/*
 * Schedules and runs the drawing of a map window's raster objects. A view change goes through
 * Redraw, which raises the idle flag to end a running cycle and restarts the timer; the timer
 * handler then has each object prepare its bitmap and asks the map to refresh, and the user-layer
 * drawing event brings the bitmaps to the screen. The idle flag is the only signal between these
 * steps. Because events are processed inside a cycle, objects or the container itself may
 * disappear in the middle of one.
 */
#include "app/mapwindow/RasterLayer.h"

#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"

#include <QCoreApplication>

TMapXRasterLayer::TMapXRasterLayer(engine::Map& Map, QObject* Parent) : QObject(Parent), map_(&Map)
{
    // The timer repeats until OnTimerRender stops it. Starting it again before it fires restarts
    // the wait, so several quick view changes end in one cycle.
    timer_.setInterval(1);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &TMapXRasterLayer::OnTimerRender);
}

TMapXRasterLayer::~TMapXRasterLayer()
{
    timer_.stop();
    idle_ = true; // a cycle further up the stack stops at its next check
    // The objects go while this container is still whole, because their destructors call its
    // Map().
    const QList<TMapXRasterObject*> objects = objects_;
    objects_.clear();
    for (TMapXRasterObject* o : objects)
        delete o;
}

bool TMapXRasterLayer::AddRaster(const QString& TabFile)
{
    auto object = std::make_unique<TMapXRasterObject>(this);
    if (!object->Load(TabFile))
        return false;
    // Taken before release() gives up the pointer; after a failed load the previous value stays.
    LastWorkLayer = object->WorkLayer.get();
    objects_.append(object.release());
    return true;
}

bool TMapXRasterLayer::RemoveRaster(const QString& LayerName)
{
    for (qsizetype i = 0; i < objects_.size(); ++i)
        if (objects_[i]->LayerName == LayerName) {
            TMapXRasterObject* o = objects_.takeAt(i);
            // The record dies with its object, so the pointer is cleared first; it does not fall
            // back to an earlier raster.
            if (LastWorkLayer == o->WorkLayer.get())
                LastWorkLayer = nullptr;
            delete o;
            return true;
        }
    return false;
}

void TMapXRasterLayer::Stop()
{
    if (idle_)
        return;
    // This only raises the flag: a cycle further up the stack ends after control returns to it,
    // not before this method returns.
    idle_ = true;
    QCoreApplication::processEvents();
}

void TMapXRasterLayer::Start()
{
    timer_.start();
}

void TMapXRasterLayer::Redraw()
{
    Stop();
    Start();
}

void TMapXRasterLayer::RenderNow()
{
    Stop();
    idle_ = false;
    for (TMapXRasterObject* o : std::as_const(objects_))
        o->Render();
    idle_ = true;
}

void TMapXRasterLayer::PaintAll(QPainter& Painter)
{
    for (TMapXRasterObject* o : std::as_const(objects_))
        o->PaintTo(Painter);
}

void TMapXRasterLayer::PaintLayer(const engine::Layer& Layer, QPainter& Painter)
{
    for (TMapXRasterObject* o : std::as_const(objects_))
        if (o->DrawLayerName == Layer.Name()) {
            o->PaintTo(Painter);
            return;
        }
}

void TMapXRasterLayer::AttachToView(engine::MapView& View)
{
    connect(&View, &engine::MapView::MapViewChanged, this, &TMapXRasterLayer::Redraw);
    connect(&View, &engine::MapView::DrawUserLayer, this,
            [this](engine::Layer* Layer, QPainter* Painter, const QRectF&) {
                if (Layer && Painter)
                    PaintLayer(*Layer, *Painter);
            });
}

void TMapXRasterLayer::OnTimerRender()
{
    if (objects_.isEmpty()) {
        timer_.stop();
        return;
    }
    // Stopped before events run, or the next timeout would enter this handler again from the loop
    // below. A nested cycle started by a view change leaves idle_ true when it completes, which
    // also ends this outer one.
    timer_.stop();
    idle_ = false;
    // Events handled below may stop this cycle or even free the container.
    QPointer<TMapXRasterLayer> self(this);
    for (int i = 0; i < 20 && !idle_; ++i) {
        QCoreApplication::processEvents();
        if (!self)
            return;
    }
    // Objects can be removed while events run: walk a copy and skip the ones gone.
    const QList<TMapXRasterObject*> objects = objects_;
    for (TMapXRasterObject* o : objects) {
        if (idle_)
            break;
        if (objects_.contains(o))
            o->Render();
        // A failed read shows an error box, which runs events of its own.
        if (!self)
            return;
    }
    // Refreshing waits until the first pass is over, so the repaint finds the new bitmaps of all
    // rasters. The contains() test compares pointers only and never touches a deleted object.
    for (TMapXRasterObject* o : objects) {
        if (idle_)
            break;
        if (objects_.contains(o))
            o->RefreshLayer();
        if (!self)
            return;
    }
    idle_ = true;
}

bool IsRasterObjectLayer(const QString& Name, const TMapXRasterLayer* Container)
{
    if (!Container)
        return false;
    for (const TMapXRasterObject* o : Container->Objects())
        if (o->LayerName == Name)
            return true;
    return false;
}
