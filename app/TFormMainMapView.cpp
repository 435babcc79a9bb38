// The map window's view commands: every zoom change goes through ChangeView, which the zoom lock
// stops; the fixed scales and the whole-layer commands set the view themselves.
//
// Decisions:
// - The 10 mm minimum is tested on the view width in millimetres rounded to a whole number, so a
//   view of 10.4 mm is widened to exactly 10 mm.
// - A view change remembers the view it leaves, so "Показать как было" pressed twice returns.
#include "app/TFormMainMap.h"
#include "core/MapViewRoutines.h"
#include "core/MapXLayer.h"
#include "core/Messages.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/geometry/Rectangle.h"

#include <cmath>
#include <exception>

namespace {

const QString ZoomCaption = QStringLiteral("MapX \"Масштабирование\"");

QString ErrorText(const std::exception& Error)
{
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&Error))
        return engineError->text();
    return QString::fromUtf8(Error.what());
}

// Runs a view command in the window's update bracket; a failure is shown as a zoom failure.
template <typename Work> void RunZoomCommand(TFormMainMap& Window, Work&& Body)
{
    try {
        TMapUpdateGuard bracket(Window);
        Body();
        bracket.Finish();
    } catch (const std::exception& e) {
        ShowError(ZoomCaption, ErrorText(e));
    }
}

// Table layers are shown by their objects (ZoomToFeature's rule for large ones), others by their
// bounds.
void ShowLayerExtent(engine::Map& Map, engine::Layer& Layer, bool ByObjects)
{
    if (!ByObjects || Layer.Type() != engine::Layer::Normal) {
        ZoomToRect(Map, Layer.Bounds());
        return;
    }
    const int count = Layer.FeatureCount();
    if (count == 0 || count >= 2000) {
        ZoomToRect(Map, Layer.Bounds());
        return;
    }
    ZoomToRect(Map, Layer.AllFeatures().Bounds());
}

} // namespace

bool TFormMainMap::ChangeView(const TViewChangeRequest& Change)
{
    if (FLockedScale != -1)
        return false;
    engine::Map& map = Map();
    TViewChangeRequest c = Change;
    const double paper = map.PaperWidth();
    const double ratio = paper > 0 ? map.Zoom() / paper : 0;
    if (c.UseRect) {
        const double w = map.Width(), h = map.Height();
        const double dx = std::fabs(c.X2 - c.X1), dy = std::fabs(c.Y2 - c.Y1);
        if (w == 0 || h == 0 || dx == 0 || dy == 0)
            return false;
        // The rectangle fits the window in both directions.
        c.Zoom = (w / dx) * dy > h ? w / (h / dy) : dx;
        c.CenterX = (c.X2 - c.X1) / 2 + c.X1;
        c.CenterY = (c.Y2 - c.Y1) / 2 + c.Y1;
        c.UseZoom = true;
        c.UseCenter = true;
        c.ZoomIn = false;
    }
    if (c.ZoomIn) {
        c.Zoom = paper * (ratio / 2);
        c.UseZoom = true;
    } else if (c.ZoomOut) {
        c.Zoom = paper * (ratio * 2);
        c.UseZoom = true;
    }
    if (c.UseZoom) {
        const int unit = map.MapUnit();
        if (std::round(engine::ConvertDistance(unit, engine::unit::Millimeter, c.Zoom)) <= 10)
            c.Zoom = engine::ConvertDistance(engine::unit::Millimeter, unit, 10);
    }
    SavePreviousView();
    if (c.UseZoom && c.UseCenter)
        map.ZoomTo(c.Zoom, c.CenterX, c.CenterY);
    else if (c.UseZoom)
        map.SetZoom(c.Zoom);
    else if (c.UseCenter)
        map.ZoomTo(map.Zoom(), c.CenterX, c.CenterY);
    return true;
}

void TFormMainMap::ZoomIn()
{
    RunZoomCommand(*this, [this] {
        TViewChangeRequest change;
        change.ZoomIn = true;
        ChangeView(change);
    });
}

void TFormMainMap::ZoomOut()
{
    RunZoomCommand(*this, [this] {
        TViewChangeRequest change;
        change.ZoomOut = true;
        ChangeView(change);
    });
}

void TFormMainMap::ShowPreviousView()
{
    if (FPrevZoom == -1)
        return;
    RunZoomCommand(*this, [this] {
        TViewChangeRequest change;
        change.UseZoom = true;
        change.Zoom = FPrevZoom;
        change.UseCenter = true;
        change.CenterX = FPrevCenterX;
        change.CenterY = FPrevCenterY;
        ChangeView(change);
    });
}

void TFormMainMap::ZoomToScale(double Value)
{
    engine::Map& map = Map();
    TMapUpdateGuard bracket(*this);
    const int unit = map.MapUnit();
    try {
        map.SetMapUnit(engine::unit::Meter);
        SavePreviousView();
        map.SetZoom(Value * map.PaperWidth());
    } catch (const std::exception& e) {
        ShowError(ZoomCaption, ErrorText(e));
    }
    try {
        map.SetMapUnit(unit);
    } catch (const std::exception&) {
        // The unit was valid when it was read.
    }
    bracket.Finish();
}

bool TFormMainMap::ShowWholeLayer(TMapXLayer* Layer)
{
    if (!Layer || !Layer->Layer)
        return false;
    if (FLockedScale != -1) {
        ShowWarning(QStringLiteral("Масштаб зафиксирован."));
        return false;
    }
    TMapUpdateGuard bracket(*this);
    SavePreviousView();
    ShowLayerExtent(Map(), *Layer->Layer, LayerFitsKind(Layer, 7));
    bracket.Finish();
    return true;
}
