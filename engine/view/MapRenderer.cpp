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
} // namespace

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

} // namespace engine
