#include "engine/view/MapRenderer.h"
#include "engine/coords/CoordConverter.h"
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
const QString CosmeticLayerName = QStringLiteral("Косметический слой");

bool samePlace(const CoordSys& a, const CoordSys& b)
{
    if (a.IsEarth() != b.IsEarth())
        return false;
    if (!a.IsEarth())
        return a.Units() == b.Units() && !a.HasAffine() && !b.HasAffine();
    return a.Clause(false) == b.Clause(false);
}

QColor highlightColour()
{
    return QColor(0, 64, 255);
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

// ---------------------------------------------------------------- MapRenderer

MapRenderer::MapRenderer(Map& map) : map_(map), guard_(&map), style_(map.Dpi())
{
}

MapRenderer::~MapRenderer() = default;

void MapRenderer::Render(QPainter& painter, const QRectF& target)
{
    Begin(&painter, target);
    while (!Step(1 << 30)) {
    }
}

void MapRenderer::Begin(QPainter* painter, const QRectF& target)
{
    painter_ = painter;
    style_ = StylePainter(map_.Dpi());
    ink_.Valid = false;
    view_ = ViewTransform::Of(map_);
    job_.reset();
    canvases_.clear();
    keysPerMs_ = 0;
    labels_.Clear();
    drawn_ = helperDrawn_ = 0;
    done_ = false;
    layerIndex_ = 0;

    painter_->save();
    painter_->translate(target.topLeft());
    painter_->scale(target.width() / map_.Width(), target.height() / map_.Height());
    const QRectF viewRect(0, 0, map_.Width(), map_.Height());
    painter_->setClipRect(viewRect);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // A pixel of the device, in the layout's pixels: corners closer than that are not drawn.
    const double scale = std::sqrt(std::abs(painter_->deviceTransform().determinant()));
    pixel_ = scale > 0 && std::isfinite(scale) ? 1.0 / scale : 0.0;
    backgroundDue_ = false;
    if (fillBackground_) {
        // On a picture that strips may draw, the background is left to them: each lays its own
        // rows while it draws, instead of this thread filling the whole picture first. Anything
        // else drawn fills it first.
        const QColor back = ColorToQColor(map_.BackColor());
        background_ = back.rgba();
        backgroundDue_ = true;
        const auto* picture = canDrawInRuns() ? static_cast<const QImage*>(painter_->device()) : nullptr;
        if (back.alpha() != 255 || !picture || picture->width() != map_.Width() ||
            picture->height() != map_.Height())
            fillDueBackground();
    }

    // Bottom layer first; the cosmetic layer over everything.
    order_.clear();
    std::shared_ptr<Layer> cosmetic;
    for (int i = map_.Layers().Count(); i >= 1; --i) {
        std::shared_ptr<Layer> l = map_.Layers().ItemPtr(i);
        if (l->Name() == CosmeticLayerName && !cosmetic)
            cosmetic = l;
        else
            order_.push_back(l);
    }
    if (cosmetic)
        order_.push_back(cosmetic);
}

void MapRenderer::fillDueBackground()
{
    if (!backgroundDue_)
        return;
    backgroundDue_ = false;
    painter_->fillRect(QRectF(0, 0, map_.Width(), map_.Height()), QColor::fromRgba(background_));
}

void MapRenderer::startLayer()
{
    Layer& layer = *order_[layerIndex_];
    job_ = std::make_unique<Job>();
    job_->L = order_[layerIndex_];
    if (!layer.Visible() || !layer.VisibleAtZoom(map_.Zoom()))
        return;
    if (layer.IsUserDrawn()) {
        fillDueBackground();
        if (userDraw_) {
            painter_->save();
            userDraw_(layer, *painter_, QRectF(0, 0, map_.Width(), map_.Height()));
            painter_->restore();
        }
        return;
    }
    if (layer.RasterSource()) {
        fillDueBackground();
        try {
            const LayerProjection proj(layer.CoordSys(), map_.DisplayCoordSys());
            RasterPainter::Draw(*painter_, *layer.RasterSource(), proj, view_, map_.Width(), map_.Height());
        } catch (const MapEngineError&) {
            // a raster that cannot be shown in this system is left out of the picture
        }
        return;
    }
    try {
        job_->Proj = std::make_unique<LayerProjection>(layer.CoordSys(), map_.DisplayCoordSys());
    } catch (const MapEngineError&) {
        return; // a layer that cannot be shown in this system is left out of the picture
    }
    // The display window of the view (its rotated box), in the layer's system.
    Rectangle window;
    const QPointF corners[4] = {{0, 0},
                                {double(map_.Width()), 0},
                                {0, double(map_.Height())},
                                {double(map_.Width()), double(map_.Height())}};
    for (int i = 0; i < 4; ++i) {
        const Point d = view_.Unmap(corners[i]);
        window = i == 0 ? Rectangle(d.X, d.Y, d.X, d.Y) : window.United(Rectangle(d.X, d.Y, d.X, d.Y));
    }
    job_->Keys = layer.KeysInRectangle(job_->Proj->WindowToLayer(window));
    job_->Storage = layer.Table()->Storage.get();
    job_->InPlace = !layer.ShowNodes() && !layer.ShowLineDirection() && !layer.ShowCentroids();
    job_->Override = layer.OverrideStyle();
    job_->LayerStyle = layer.Style();
    // Centres of regions go through the geometry library, which helpers leave alone.
    if (job_->Proj->IsLinear() && !layer.ShowCentroids() && layer.Table()->Storage->ReadsInParallel() &&
        canDrawInRuns()) {
        job_->Strips = DrawThreads::StripsFor(job_->Keys.size(), map_.Height());
        if (job_->Strips == 1)
            job_->Threads = DrawThreads::For(job_->Keys.size());
    }
    if (job_->Strips == 1)
        fillDueBackground();
    const LabelProperties& lp = layer.LabelProperties();
    const double zoom = map_.Zoom();
    if (drawLabels_ && layer.AutoLabel() && lp.Visible() && !lp.DataField().isEmpty() &&
        (!lp.LabelZoom() || (zoom >= lp.LabelZoomMin() && zoom <= lp.LabelZoomMax()))) {
        const QList<FieldDef> cols = layer.Columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].Name.compare(lp.DataField(), Qt::CaseInsensitive) == 0)
                job_->LabelField = i;
        if (job_->LabelField < 0) {
            try {
                job_->Expr =
                    std::make_unique<ConditionExpression>(ConditionExpression::Parse(lp.DataField()));
                job_->Ctx = std::make_unique<LayerConditionContext>(cols, layer.CoordSys(), nullptr);
                job_->Eval = std::make_unique<ConditionEvaluator>(*job_->Expr, *job_->Ctx);
            } catch (const MapEngineError&) {
                job_->Eval.reset(); // neither a column nor a valid expression: no labels
            }
        }
        job_->Labels = job_->LabelField >= 0 || job_->Eval;
        job_->Custom = &engine::Labels::Of(layer);
        if (job_->Labels)
            labels_.BeginLayer(&layer, lp, map_.Dpi());
    }
}

void MapRenderer::finishLayer()
{
    fillDueBackground();
    if (job_ && job_->Proj && !job_->Keys.empty()) // the layer's themes over its objects
        ThemePainter::DrawLayer(*this, *painter_, map_, *job_->L, job_->Keys, *job_->Proj);
    if (job_ && job_->Proj && drawSelection_ && job_->L->Selection().Count() > 0)
        drawSelectionOf(*job_->L, *job_->Proj);
    if (job_ && job_->Proj && drawLabels_ && job_->L->Visible()) {
        // Individually edited labels, each with its own place and style.
        engine::Labels& custom = engine::Labels::Of(*job_->L);
        const double dpi = map_.Dpi();
        labels_.BeginLayer(job_->L.get(), job_->L->LabelProperties(), dpi);
        for (int i = 1; i <= custom.Count(); ++i) {
            const engine::Label& l = custom.Item(i);
            if (!l.Visible())
                continue;
            LabelProperties props = job_->L->LabelProperties();
            props.SetStyle(l.Style());
            props.SetPosition(l.Position());
            props.SetOffset(l.Offset());
            props.SetLineType(l.LineType());
            const Point d = job_->Proj->ToDisplay(Point(l.AnchorX(), l.AnchorY()));
            if (l.MultiSegment() && forceAlongLine(l, props, view_.Map(d.X, d.Y)))
                continue;
            labels_.Force(job_->L.get(), l.FeatureKey(), l.Caption(), view_.Map(d.X, d.Y),
                          l.Angle() + map_.Rotation(), props);
        }
    }
    job_.reset();
    ++layerIndex_;
}

bool MapRenderer::forceAlongLine(const engine::Label& l, const LabelProperties& props, const QPointF& anchor)
{
    // A multi-segment label follows its line around its anchor.
    Record fr;
    if (!job_->L->Table() || !job_->L->Table()->Storage->ReadRow(l.FeatureKey(), fr))
        return false;
    const LayerProjection& proj = *job_->Proj;
    const QPolygonF path = LabelPlacement::AlongLine(
        fr.Geometry,
        [&](const Point& p) {
            const Point d = proj.ToDisplay(p);
            return view_.Map(d.X, d.Y);
        },
        anchor, labels_.TextWidth(l.Caption(), props));
    if (path.isEmpty())
        return false;
    labels_.ForceAlongPath(job_->L.get(), l.FeatureKey(), l.Caption(), path, props);
    return true;
}

bool MapRenderer::Step(int budgetMs)
{
    if (done_)
        return true;
    if (!guard_) { // the map went away under a stepwise render
        done_ = true;
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    Piece piece;
    // The keys the rest of the step's time takes at the pace so far (0: no pace yet).
    auto keysForTheStep = [&]() -> size_t {
        return keysPerMs_ > 0 ? size_t(keysPerMs_ * std::max(1.0, double(budgetMs - clock.elapsed()))) : 0;
    };
    // Draws a batch on several threads and learns the pace of it.
    auto paced = [&](Job& job, auto&& draw) {
        QElapsedTimer pace;
        pace.start();
        const size_t from = job.Pos;
        draw();
        keysPerMs_ = double(job.Pos - from) / std::max(0.05, double(pace.nsecsElapsed()) / 1e6);
    };
    while (layerIndex_ < order_.size()) {
        if (!job_)
            startLayer();
        Job& job = *job_;
        if (job.Proj) {
            while (job.Pos < job.Keys.size()) {
                // Helpers that kept stopping at objects they cannot take leave the rest to this thread.
                if (job.Threads > 1 && job.Stops < 3) {
                    const size_t left = job.Keys.size() - job.Pos;
                    size_t batch = left;
                    if (budgetMs < (1 << 30))
                        batch = std::clamp(keysForTheStep(), std::min(left, size_t(job.Threads) * 256), left);
                    // Batches of a bounded size keep the rows waiting for their labels few.
                    batch = std::min(batch, size_t(job.Threads) * (job.Labels ? 512 : 4096));
                    paced(job, [&] { drawInRuns(job, job.Pos + batch); });
                    if (clock.elapsed() >= budgetMs)
                        return false;
                    continue;
                }
                if (job.Strips > 1 && job.Stops < 3) {
                    const size_t from = job.Pos;
                    size_t until = job.Keys.size();
                    if (budgetMs < (1 << 30))
                        until =
                            std::min(until, from + std::clamp(keysForTheStep(), DrawThreads::StripLeastBatch,
                                                              DrawThreads::StripMostKeys));
                    paced(job, [&] { drawInStrips(job, until); });
                    if (job.Pos > from) {
                        if (clock.elapsed() >= budgetMs)
                            return false;
                        continue;
                    }
                    // the object at Pos is drawn by this thread alone
                }
                fillDueBackground();
                if (!readPiece(job, job.Keys[job.Pos++], piece, job.Labels))
                    continue;
                drawPiece(job, *painter_, piece);
                if (job.Labels)
                    collectLabel(*job.L, piece.Key, piece.Row, *job.Proj);
                ++drawn_;
                if ((job.Pos & 255) == 0 && clock.elapsed() >= budgetMs)
                    return false;
            }
        }
        finishLayer();
        if (clock.elapsed() >= budgetMs && layerIndex_ < order_.size())
            return false;
    }
    fillDueBackground(); // a map without layers to draw
    // Helpers wait for the next render, with the runs' pictures.
    if (crew_)
        crew_->Canvases = std::move(canvases_);
    canvases_.clear();
    Crew::Keep(std::move(crew_));
    labels_.Draw(*painter_, style_);
    ThemePainter::DrawLegends(*painter_, map_);
    painter_->restore();
    painter_ = nullptr;
    done_ = true;
    return true;
}

namespace {

// A corner's x and y side by side, worked on two at a time where the processor can (each the
// same number as worked on alone).
using Pair = double __attribute__((vector_size(16)));

// A layer's corners in view pixels where its system is the display's or a unit scale of it: the
// display point as LayerProjection::ToDisplay gives it, then ViewTransform::Map, the very numbers
// they give. The figures are held here, apart from the corners, so that storing a mapped corner
// does not make them read again. Corner(i) gives corner i in the layer's system.
template <class Corner, bool Scaled> struct LinearPlace {
    Corner At;
    Pair Scale, Origin, Center, AC, BD;
    LinearPlace(const Corner& at, double scale, const ViewTransform& v)
        : At(at), Scale{scale, scale}, Origin{v.OriginX, v.OriginY}, Center{v.CenterPx, v.CenterPy},
          AC{v.A, v.C}, BD{v.B, v.D}
    {
    }
    Pair operator()(size_t i) const
    {
        Pair p = At(i);
        if constexpr (Scaled)
            p *= Scale;
        const Pair uv = p - Origin, u{uv[0], uv[0]}, v{uv[1], uv[1]};
        return Center + AC * u + BD * v;
    }
};

// Corner i of an object as doubles.
struct PointCorners {
    const Point* P;
    Pair operator()(size_t i) const { return Pair{P[i].X, P[i].Y}; }
};

// Corner i of a row's words on a table's grid, read as CoordGrid::ReadNear reads it: two words a
// corner, or compact ones (steps from the row's least corner).
struct WordCorners {
    const quint32* Words;
    Pair Displ, Step;
    Pair operator()(size_t i) const
    {
        return (Pair{double(qint32(Words[2 * i])), double(qint32(Words[2 * i + 1]))} - Displ) * Step;
    }
};
struct CompactCorners {
    const quint32* Words;
    Pair Base, Step; // the least corner less the displacement
    Pair operator()(size_t i) const
    {
        return (Base + Pair{double(qint32(Words[i] & 0xFFFF)), double(qint32(Words[i] >> 16))}) * Step;
    }
};

// The corners place(0..n) (in view pixels) into `out`, moved up by `rows` after mapping, as a
// painter moving the picture would move them. A corner within `pixel` (both ways) of the last one
// kept is left out, the first and last corners always kept, unless fewer than `least` would be
// left (see MapRenderer::mapInto).
template <class Place>
void placeCorners(QPolygonF& out, const Place& placeAt, size_t n, double rows, double pixel, int least)
{
    const Place place = placeAt; // a copy of its own: no store below can change its figures
    out.resize(qsizetype(n));
    QPointF* to = out.data();
    const Pair up{0.0, rows};
    auto put = [](QPointF* at, Pair q) { *at = QPointF(q[0], q[1]); };
    const double d = least > 0 && qsizetype(n) > least ? pixel : 0.0;
    if (d > 0) {
        Pair last = place(0);
        put(to++, last - up);
        for (size_t i = 1; i + 1 < n; ++i) {
            const Pair q = place(i), gap = q - last;
            if (std::abs(gap[0]) < d && std::abs(gap[1]) < d)
                continue;
            last = q;
            put(to++, q - up);
        }
        put(to++, place(n - 1) - up);
        const qsizetype kept = to - out.data();
        if (kept >= least) {
            out.resize(kept);
            return;
        }
        to = out.data();
    }
    for (size_t i = 0; i < n; ++i)
        put(to + i, place(i) - up);
}

// The corners given by `corner` through the projection and the view.
template <class Corner>
void placeThrough(QPolygonF& out, const Corner& corner, size_t n, const LayerProjection& proj,
                  const ViewTransform& view, int up, double pixel, int least)
{
    if (proj.IsIdentity()) {
        placeCorners(out, LinearPlace<Corner, false>(corner, 1.0, view), n, up, pixel, least);
    } else if (proj.IsLinear()) {
        placeCorners(out, LinearPlace<Corner, true>(corner, proj.Scale(), view), n, up, pixel, least);
    } else {
        const auto place = [&](size_t i) {
            const Pair p = corner(i);
            const Point d = proj.ToDisplay(Point(p[0], p[1]));
            const QPointF q = view.Map(d.X, d.Y);
            return Pair{q.x(), q.y()};
        };
        placeCorners(out, place, n, up, pixel, least);
    }
}

} // namespace

void MapRenderer::mapInto(QPolygonF& out, const Point* pts, size_t n, const LayerProjection& proj, int up,
                          int least) const
{
    // A corner within a pixel of the device (both ways) of the last one kept is left out, the
    // last corner always kept: nothing one can see changes, and the painter has fewer corners to
    // draw (a view of a whole district has tens of corners a pixel). Unless fewer than `least`
    // would be left: small objects keep their corners.
    placeThrough(out, PointCorners{pts}, n, proj, view_, up, pixel_, least);
}

void MapRenderer::mapPlainInto(QPolygonF& out, const PlainObject& o, const LayerProjection& proj, int up,
                               int least) const
{
    if (o.Corners != nullptr || o.Count == 0 || !(o.Grid->XWhole && o.Grid->YWhole)) {
        thread_local std::vector<Point> read; // corners on a grid read exactly, for drawing
        mapInto(out, o.PointsToDraw(read), o.Count, proj, up, least);
        return;
    }
    // Corners on a table's grid are read as they are mapped, in one go, with no copy of them as
    // doubles in between.
    const CoordGrid& g = *o.Grid;
    const Pair step{1.0 / g.XScale, 1.0 / g.YScale};
    if (o.Compact)
        placeThrough(
            out,
            CompactCorners{o.GridWords, Pair{double(o.Base.X) - g.XDispl, double(o.Base.Y) - g.YDispl}, step},
            o.Count, proj, view_, up, pixel_, least);
    else
        placeThrough(out, WordCorners{o.GridWords, Pair{g.XDispl, g.YDispl}, step}, o.Count, proj, view_, up,
                     pixel_, least);
}

QPolygonF MapRenderer::toScreen(const PointList& pts, const LayerProjection& proj) const
{
    QPolygonF poly;
    mapInto(poly, pts.constData(), size_t(pts.size()), proj);
    return poly;
}

void MapRenderer::drawRing(QPainter& p, const Point* pts, size_t n, const Style& s,
                           const LayerProjection& proj, int up)
{
    mapInto(scratch_, pts, n, proj, up, RingLeast);
    fillRing(p, s);
}

void MapRenderer::fillRing(QPainter& p, const Style& s)
{
    setRegionInk(p, s);
    p.drawPolygon(scratch_.constData(), int(scratch_.size()), Qt::OddEvenFill);
    // Patterned borders wider than a hairline get their companion line too.
    if (StylePainter::IsDoublePattern(s.RegionBorderStyle()))
        style_.DrawPolyline(p, scratch_, style_.BorderPen(s), s.RegionBorderStyle());
}

void MapRenderer::drawPlain(const Job& job, QPainter& p, const PlainObject& o, int up)
{
    const Style& s = job.Override ? job.LayerStyle : *o.ObjectStyle;
    const bool region = o.Type == FeatureType::Region;
    mapPlainInto(scratch_, o, *job.Proj, up, region ? RingLeast : SectionLeast);
    if (region) {
        fillRing(p, s);
        return;
    }
    const QPen pen = style_.LinePen(s);
    p.setBrush(Qt::NoBrush);
    style_.DrawPolyline(p, scratch_, pen, s.LineStyle());
}

namespace {
QPainterPath smoothPath(const QPolygonF& pts)
{
    // Catmull-Rom through the points, as cubic Béziers.
    QPainterPath path(pts.first());
    for (int i = 0; i + 1 < pts.size(); ++i) {
        const QPointF p0 = pts[std::max(0, i - 1)], p1 = pts[i], p2 = pts[i + 1];
        const QPointF p3 = pts[std::min<int>(pts.size() - 1, i + 2)];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}
} // namespace

void MapRenderer::drawSection(QPainter& p, const QPen& pen, const Point* pts, size_t n, const Style& s,
                              bool smooth, const LayerProjection& proj, int up)
{
    // A smooth line bends through every corner.
    mapInto(scratch_, pts, n, proj, up, smooth ? 0 : SectionLeast);
    if (smooth && scratch_.size() > 2) {
        p.setPen(pen);
        p.drawPath(smoothPath(scratch_));
    } else {
        style_.DrawPolyline(p, scratch_, pen, s.LineStyle());
    }
}

void MapRenderer::DrawGeometry(QPainter& p, const GeometryData& g, const Style& s,
                               const LayerProjection& proj)
{
    switch (g.Type) {
    case FeatureType::Region: {
        if (g.Parts.size() == 1) {
            drawRing(p, g.Parts.first().constData(), size_t(g.Parts.first().size()), s, proj);
            break;
        }
        setRegionInk(p, s);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const PointList& part : g.Parts)
            path.addPolygon(toScreen(part, proj));
        p.drawPath(path);
        // Patterned borders wider than a hairline get their companion line too.
        if (StylePainter::IsDoublePattern(s.RegionBorderStyle()))
            for (const PointList& part : g.Parts)
                style_.DrawPolyline(p, toScreen(part, proj), style_.BorderPen(s), s.RegionBorderStyle());
        break;
    }
    case FeatureType::Polyline: {
        const QPen pen = style_.LinePen(s);
        p.setBrush(Qt::NoBrush);
        for (const PointList& part : g.Parts)
            drawSection(p, pen, part.constData(), size_t(part.size()), s, g.Smooth, proj);
        break;
    }
    case FeatureType::Symbol: {
        const Point d = proj.ToDisplay(g.Anchor);
        style_.DrawSymbol(p, view_.Map(d.X, d.Y), s);
        break;
    }
    case FeatureType::MultiPoint:
        for (const PointList& part : g.Parts)
            for (const Point& pt : part) {
                const Point d = proj.ToDisplay(pt);
                style_.DrawSymbol(p, view_.Map(d.X, d.Y), s);
            }
        break;
    case FeatureType::Text: {
        if (g.Caption.isEmpty())
            break;
        const Point d = proj.ToDisplay(g.Anchor);
        const QStringList lines = g.Caption.split(QLatin1Char('\n'));
        // The text's height is fixed in map units; its font follows the zoom.
        double px = g.TextHeight > 0 ? g.TextHeight * proj.Scale() * view_.PixelsPerUnit / lines.size()
                                     : style_.PointsToPixels(s.TextFontSize());
        if (px < 1.0)
            break; // too small to read at this zoom
        px = std::min(px, 4000.0);
        QFont font = s.TextFont();
        font.setPixelSize(std::max(1, int(std::lround(px))));
        if (s.TextFontDblSpace())
            font.setLetterSpacing(QFont::PercentageSpacing, 150);
        const QString text = s.TextFontAllCaps() ? g.Caption.toUpper() : g.Caption;
        style_.DrawText(p, view_.Map(d.X, d.Y), text, font, s, g.TextPosition, g.TextAngle + map_.Rotation());
        break;
    }
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            DrawGeometry(p, m, s, proj);
        break;
    default:
        break;
    }
}

void MapRenderer::setRegionInk(QPainter& p, const Style& s)
{
    RegionInk& k = ink_;
    if (!k.Valid || k.Pattern != s.RegionPattern() || k.Fore != s.RegionColor() ||
        k.Back != s.RegionBackColor() || k.Transparent != s.RegionTransparent() ||
        k.Border != s.RegionBorderStyle() || k.BorderColour != s.RegionBorderColor() ||
        k.Width != s.RegionBorderWidth() || k.Unit != s.RegionBorderWidthUnit()) {
        k.Pattern = s.RegionPattern();
        k.Fore = s.RegionColor();
        k.Back = s.RegionBackColor();
        k.Transparent = s.RegionTransparent();
        k.Border = s.RegionBorderStyle();
        k.BorderColour = s.RegionBorderColor();
        k.Width = s.RegionBorderWidth();
        k.Unit = s.RegionBorderWidthUnit();
        k.Pen = style_.BorderPen(s);
        k.Brush = style_.RegionBrush(s);
        k.Valid = true;
    }
    p.setPen(k.Pen);
    p.setBrush(k.Brush);
}

void MapRenderer::drawDecorations(QPainter& p, const GeometryData& g, const Layer& layer,
                                  const LayerProjection& proj)
{
    if (g.Type == FeatureType::Collection) {
        for (const GeometryData& m : g.Members)
            drawDecorations(p, m, layer, proj);
        return;
    }
    const bool isLine = g.Type == FeatureType::Polyline || g.Type == FeatureType::Region;
    if (!isLine)
        return;
    if (layer.ShowNodes()) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::white);
        for (const PointList& part : g.Parts)
            for (const QPointF& pt : toScreen(part, proj))
                p.drawRect(QRectF(pt.x() - 2, pt.y() - 2, 4, 4));
    }
    if (layer.ShowLineDirection()) {
        // An arrow head at the middle of every segment long enough to hold one.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const PointList& part : g.Parts) {
            const QPolygonF line = toScreen(part, proj);
            for (int i = 0; i + 1 < line.size(); ++i) {
                const QPointF a = line[i], b = line[i + 1];
                const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
                if (len < 12)
                    continue;
                const QPointF m = (a + b) / 2.0, u = (b - a) / len, n(-u.y(), u.x());
                p.drawPolygon(QPolygonF({m + u * 4.0, m - u * 3.0 + n * 3.0, m - u * 3.0 - n * 3.0}));
            }
        }
    }
    if (layer.ShowCentroids() && g.Type == FeatureType::Region) {
        try {
            const Point c = proj.ToDisplay(Feature(g).Center());
            const QPointF at = view_.Map(c.X, c.Y);
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygonF(
                {at + QPointF(0, -3), at + QPointF(3, 0), at + QPointF(0, 3), at + QPointF(-3, 0)}));
        } catch (const MapEngineError&) {
            // an object without a centre shows none
        }
    }
}

void MapRenderer::drawHighlight(QPainter& p, const GeometryData& g, const LayerProjection& proj)
{
    const QColor c = highlightColour();
    switch (g.Type) {
    case FeatureType::Region: {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const PointList& part : g.Parts)
            path.addPolygon(toScreen(part, proj));
        p.setPen(QPen(c, 2));
        p.setBrush(QBrush(c, Qt::BDiagPattern));
        p.drawPath(path);
        break;
    }
    case FeatureType::Polyline:
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (const PointList& part : g.Parts)
            p.drawPolyline(toScreen(part, proj));
        break;
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            drawHighlight(p, m, proj);
        break;
    default: {
        // Symbols, multipoints and texts: a frame round their extent (at least 10 pixels).
        QPolygonF pts;
        if (g.Type == FeatureType::Text) {
            const Rectangle b = GeometryBounds(g);
            pts = toScreen(
                {Point(b.XMin, b.YMin), Point(b.XMax, b.YMin), Point(b.XMax, b.YMax), Point(b.XMin, b.YMax)},
                proj);
        } else if (g.Type == FeatureType::Symbol) {
            pts = toScreen({g.Anchor}, proj);
        } else {
            for (const PointList& part : g.Parts)
                pts += toScreen(part, proj);
        }
        if (pts.isEmpty())
            break;
        QRectF r = pts.boundingRect();
        r = r.adjusted(-5, -5, 5, 5);
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    }
    }
}

void MapRenderer::drawSelectionOf(Layer& layer, const LayerProjection& proj)
{
    const Selection& sel = layer.Selection();
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, true);
    // The stored rows: they are in the layer's own system, as `proj` expects.
    Record r;
    for (const Feature& f : sel.Clone()) {
        if (!layer.Table() || !layer.Table()->Storage->ReadRow(f.FeatureKey(), r) || r.Geometry.IsEmpty())
            continue;
        drawHighlight(*painter_, r.Geometry, proj);
    }
    painter_->restore();
}

void MapRenderer::collectLabel(Layer& /*layer*/, int key, const Record& r, const LayerProjection& proj)
{
    if (labels_.Full() || job_->LabelField >= r.Values.size())
        return;
    QVariant v;
    if (job_->Eval) {
        try {
            job_->Ctx->SetRow(&r);
            v = job_->Eval->Evaluate().ToText();
        } catch (const MapEngineError&) {
            return; // a row the expression cannot take (a type error, a division by zero) has no label
        }
    } else {
        v = r.Values.at(job_->LabelField);
    }
    if (job_->Custom && job_->Custom->Count() > 0 && job_->Custom->ForFeature(key))
        return; // its edited label is drawn instead
    if (!v.isValid() || v.isNull())
        return;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return;
    const LabelProperties& lp = job_->L->LabelProperties();
    const bool alongLine = lp.Parallel() && r.Geometry.Type == FeatureType::Polyline;
    const auto place = LabelPlacement::Place(
        r.Geometry,
        [&](const Point& p) {
            const Point d = proj.ToDisplay(p);
            return view_.Map(d.X, d.Y);
        },
        QRectF(0, 0, map_.Width(), map_.Height()), lp.LabelPartialObjects(), lp.Parallel(),
        alongLine ? labels_.TextWidth(text) : 0.0);
    if (!place)
        return;
    if (!place->Path.isEmpty())
        labels_.OfferAlongPath(key, text, place->Path);
    else
        labels_.Offer(key, text, place->Anchor, place->Angle);
}

} // namespace engine
