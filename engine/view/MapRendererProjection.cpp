// Where the map's coordinates fall on the picture, and a layer's coordinates brought to the map's
// (the identity where both are one system, a PROJ transformation otherwise).
#include "engine/coords/CoordConverter.h"
#include "engine/view/MapRenderer.h"
#include "engine/view/MapRendererParts.h"

#include "engine/Feature.h"
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/coords/Units.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/view/LabelPlacement.h"
#include "engine/view/Labels.h"
#include "engine/view/RasterPainter.h"
#include "engine/view/ThemePainter.h"

#include <QElapsedTimer>
#include <QPainterPath>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool samePlace(const CoordSys& a, const CoordSys& b)
{
    if (a.IsEarth() != b.IsEarth())
        return false;
    if (!a.IsEarth())
        return a.Units() == b.Units() && !a.HasAffine() && !b.HasAffine();
    return a.Clause(false) == b.Clause(false);
}

} // namespace

// ---------------------------------------------------------------- ViewTransform

ViewTransform ViewTransform::Of(const engine::Map& map)
{
    ViewTransform t;
    const Point c = map.NumericToDisplay(Point(map.CenterX(), map.CenterY()));
    t.OriginX = c.X;
    t.OriginY = c.Y;
    // Three display points through the map's own conversion give the affine view transform.
    const double units = map.NumericUnitsPerPixel() * map.Width();
    const double step = units > 0 ? units / 4.0 : 1.0;
    const QPointF p0 = map.MapToScreen(map.DisplayToNumeric(c));
    const QPointF px = map.MapToScreen(map.DisplayToNumeric(Point(c.X + step, c.Y)));
    const QPointF py = map.MapToScreen(map.DisplayToNumeric(Point(c.X, c.Y + step)));
    t.CenterPx = p0.x();
    t.CenterPy = p0.y();
    t.A = (px.x() - p0.x()) / step;
    t.C = (px.y() - p0.y()) / step;
    t.B = (py.x() - p0.x()) / step;
    t.D = (py.y() - p0.y()) / step;
    t.PixelsPerUnit = std::hypot(t.A, t.C);
    return t;
}

Point ViewTransform::Unmap(const QPointF& px) const
{
    const double det = A * D - B * C;
    const double x = px.x() - CenterPx, y = px.y() - CenterPy;
    if (det == 0)
        return {OriginX, OriginY};
    return {OriginX + (D * x - B * y) / det, OriginY + (-C * x + A * y) / det};
}

// ---------------------------------------------------------------- LayerProjection

struct LayerProjection::Ogr {
    std::unique_ptr<OGRCoordinateTransformation> To, From;
};

LayerProjection::LayerProjection(const CoordSys& layer, const CoordSys& display)
{
    if (samePlace(layer, display))
        return;
    if (!layer.IsEarth() && !display.IsEarth()) {
        kind_ = 1;
        scale_ = UnitToMeters(layer.Units()) / UnitToMeters(display.Units());
        return;
    }
    if (layer.IsEarth() != display.IsEarth()) {
        // A projected table in a plan display (or the other way round): the numbers are plan
        // numbers, as the layer hands them over (CoordConverter).
        kind_ = 1;
        scale_ = CoordConverter::SameNumbers(layer, display)
                     ? 1.0
                     : UnitToMeters(layer.Units()) / UnitToMeters(display.Units());
        return;
    }
    ogr_ = std::make_unique<Ogr>();
    ogr_->To = CoordConverter::EarthTransformation(layer, display);
    ogr_->From = CoordConverter::EarthTransformation(display, layer);
    kind_ = 2;
    // Display units per layer unit near the origin, for text heights.
    double x0 = 0, y0 = 0, x1 = 0.001, y1 = 0;
    if (ogr_->To->Transform(1, &x0, &y0) && ogr_->To->Transform(1, &x1, &y1))
        scale_ = std::hypot(x1 - x0, y1 - y0) / 0.001;
}

LayerProjection::~LayerProjection() = default;

const LayerProjection& LayerProjection::Identity()
{
    static const LayerProjection id;
    return id;
}

Point LayerProjection::ToDisplay(const Point& p) const
{
    switch (kind_) {
    case 0:
        return p;
    case 1:
        return {p.X * scale_, p.Y * scale_};
    default: {
        double x = p.X, y = p.Y;
        if (!ogr_->To->Transform(1, &x, &y))
            return {std::nan(""), std::nan("")};
        return {x, y};
    }
    }
}

Point LayerProjection::ToLayer(const Point& p) const
{
    switch (kind_) {
    case 0:
        return p;
    case 1:
        return {p.X / scale_, p.Y / scale_};
    default: {
        double x = p.X, y = p.Y;
        if (!ogr_->From->Transform(1, &x, &y))
            return {std::nan(""), std::nan("")};
        return {x, y};
    }
    }
}

Rectangle LayerProjection::WindowToLayer(const Rectangle& d) const
{
    if (kind_ == 0)
        return d;
    // Edges sampled so that curved projections of the window are covered.
    return CoordConverter::SampledImage(d, [this](const Point& p) { return ToLayer(p); });
}

} // namespace engine
