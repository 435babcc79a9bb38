// The map view's pictures: drawn step by step after a change, printed and exported, painted with
// the tools' overlay.
#include "engine/view/MapView.h"

#include "engine/MapEngineError.h"
#include "engine/Points.h"
#include "engine/view/Labels.h"
#include "engine/view/MapExport.h"
#include "engine/view/ToolInfoTip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// The memory of the views' pictures, kept from pictures gone for the next ones: a view draws a
// new picture at every change, and the first stroke over fresh memory costs a page fault a
// page, many milliseconds on a large picture. A few blocks of at most 64 MB are kept.
class PictureMemory {
public:
    // A picture of w x h pixels (contents undefined) over kept memory when there is some.
    static QImage Take(int w, int h)
    {
        // The sizes are widened before multiplying so that a large picture cannot overflow int. An
        // 800 x 600 picture needs 800 * 600 * 4 = 1,920,000 bytes.
        const size_t bytes = size_t(w) * size_t(h) * 4;
        Block* block = nullptr;
        {
            Kept& k = kept();
            std::lock_guard<std::mutex> lock(k.Mutex);
            std::vector<Block*>& kept = k.Blocks;
            // Only a block of exactly the same size is reused. It leaves the list while the lock
            // is held, so two pictures can never share it.
            for (auto it = kept.begin(); it != kept.end(); ++it)
                if ((*it)->Bytes == bytes) {
                    block = *it;
                    kept.erase(it);
                    break;
                }
        }
        if (!block) {
            block = static_cast<Block*>(std::malloc(sizeof(Block) + bytes));
            // Without memory for a block, QImage allocates for itself; such a picture never passes
            // through giveBack.
            if (!block)
                return QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            block->Bytes = bytes;
        }
        // The pixels begin right after the header. QImage does not own them: it calls giveBack
        // with the block when its last copy goes.
        return QImage(reinterpret_cast<uchar*>(block + 1), w, h, qsizetype(w) * 4,
                      QImage::Format_ARGB32_Premultiplied, &giveBack, block);
    }

private:
    // The size travels in front of the pixels because giveBack receives nothing but the block's
    // address.
    struct alignas(64) Block {
        size_t Bytes;
    };
    static constexpr size_t MaxBlocks = 3, MaxBytes = size_t(64) << 20;

    // Called when the last copy of a picture goes.
    static void giveBack(void* memory)
    {
        auto* block = static_cast<Block*>(memory);
        {
            Kept& k = kept();
            std::lock_guard<std::mutex> lock(k.Mutex);
            std::vector<Block*>& kept = k.Blocks;
            // The limit is inclusive: 4096 x 4096 pixels at 4 bytes make exactly 64 MB and are
            // still kept.
            if (block->Bytes <= MaxBytes) {
                kept.push_back(block);
                if (kept.size() <= MaxBlocks)
                    return;
                // The list may hold one block too many for a moment: a fourth block pushes out the
                // first, which is then freed after the lock is released.
                block = kept.front(); // the oldest goes
                kept.erase(kept.begin());
            }
        }
        std::free(block);
    }
    struct Kept {
        std::mutex Mutex;
        std::vector<Block*> Blocks;
    };
    // Never destroyed: a picture may go after the program's statics.
    static Kept& kept()
    {
        static Kept* k = new Kept;
        return *k;
    }
};

} // namespace

// ---------------------------------------------------------------- drawing

void MapView::onViewChanged()
{
    // Blocking silences the signal only; the picture is still redrawn.
    if (!blocked(Event::MapViewChanged))
        emit MapViewChanged();
    scheduleRender();
}

// The current node is dropped before the signal goes out, so a handler already finds
// HasCurrentNode() false, and a later Delete cannot act on a node taken under the former
// selection.
void MapView::onSelectionChanged(engine::Layer* layer)
{
    currentNode_.reset();
    if (!blocked(Event::SelectionChanged))
        emit SelectionChanged(layer);
    scheduleRender();
}

// Collects changes into one render. With AutoRedraw off the request is only remembered in
// renderPending_.
void MapView::scheduleRender()
{
    if (!map_->AutoRedraw()) {
        renderPending_ = true;
        return;
    }
    renderPending_ = false;
    // A running timer is not restarted, otherwise a steady stream of changes would keep putting
    // the render off. The wait is at most 50 ms (an interval of 300 gives 50, one of 20 gives 20),
    // and none before the first picture.
    if (!throttle_.isActive())
        throttle_.start(frontValid_ ? std::min(map_->RedrawInterval(), 50) : 0);
}

void MapView::startRender()
{
    // A newer view replaces a render under way.
    stepTimer_.stop();
    // The order matters: the renderer draws through backPainter_, and the painter must end before
    // the image it paints on is replaced below.
    renderer_.reset();
    backPainter_.reset();
    const int w = std::max(1, map_->Width()), h = std::max(1, map_->Height());
    back_ = PictureMemory::Take(w, h);
    backPainter_ = std::make_unique<QPainter>(&back_);
    renderer_ = std::make_unique<MapRenderer>(*map_);
    renderer_->SetUserDraw([this](Layer& l, QPainter& p, const QRectF& r) {
        if (!blocked(Event::DrawUserLayer))
            emit DrawUserLayer(&l, &p, r);
    });
    renderer_->Begin(backPainter_.get(), QRectF(0, 0, w, h));
    rendering_ = true;
    // The first step runs at once, so a quick map may be finished, with renderer_ null again, when
    // this returns; RenderNow allows for that.
    renderStep();
}

void MapView::renderStep()
{
    // A step timer started earlier can still fire after RenderNow has finished the picture; there
    // is nothing left to do then.
    if (!renderer_)
        return;
    if (renderer_->Step(stepBudget_)) {
        finishRender();
        return;
    }
    if (!frontValid_)
        update(); // nothing shown yet: let the first objects appear at once
    // A zero timeout hands control to the event loop, so waiting input and paints are handled
    // between steps.
    stepTimer_.start(0);
}

void MapView::finishRender()
{
    // The labels must be read before the renderer is destroyed. The painter ends before back_ is
    // shared with front_, and clearing back_ leaves front_ as the view's only holder, so the
    // memory can be reused once that picture is replaced.
    shownLabels_ = renderer_->Labels();
    backPainter_.reset();
    frontView_ = ViewTransform::Of(*map_);
    renderer_.reset();
    front_ = back_;
    back_ = QImage();
    frontValid_ = true;
    rendering_ = false;
    update();
    emit RenderFinished();
}

// Finishes a render under way or starts one, then runs it to the end without returning to the
// event loop. The waiting throttle is stopped first so that it does not draw the same picture
// again.
void MapView::RenderNow()
{
    throttle_.stop();
    if (!renderer_)
        startRender();
    while (renderer_ && !renderer_->Step(1 << 30)) {
    }
    if (renderer_)
        finishRender();
}

void MapView::PrintMap(QPainter& painter, const QRectF& rect)
{
    // A renderer of its own leaves the shown picture, its labels and any render under way
    // untouched.
    MapRenderer r(*map_);
    r.SetUserDraw([this](Layer& l, QPainter& p, const QRectF& rr) {
        if (!blocked(Event::DrawUserLayer))
            emit DrawUserLayer(&l, &p, rr);
    });
    r.Render(painter, rect);
}

void MapView::ExportMap(const QString& fileName, int format, double width, double height)
{
    MapExport::ExportMap(*map_, fileName, format, width, height,
                         [this](Layer& l, QPainter& p, const QRectF& r) {
                             if (!blocked(Event::DrawUserLayer))
                                 emit DrawUserLayer(&l, &p, r);
                         });
}

void MapView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // startRender takes the picture size from the map, so the map has to follow the widget.
    map_->SetSize(width(), height());
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(map_->BackColor()));
    if (frontValid_) {
        // The last picture moved to where its points are in the current view.
        const ViewTransform now = ViewTransform::Of(*map_);
        const QPointF o0(0, 0), o1(front_.width(), 0), o2(0, front_.height());
        auto place = [&](const QPointF& q) {
            const Point d = frontView_.Unmap(q);
            return now.Map(d.X, d.Y);
        };
        // Three corners of the old picture fix the affine transform. If an 800 pixel wide view is
        // zoomed in 2x about its centre, the left and right corners land at x = -400 and 1200,
        // giving a scale of 1600 / 800 = 2.
        const QPointF n0 = place(o0), n1 = place(o1), n2 = place(o2);
        const QTransform t((n1.x() - n0.x()) / front_.width(), (n1.y() - n0.y()) / front_.width(),
                           (n2.x() - n0.x()) / front_.height(), (n2.y() - n0.y()) / front_.height(), n0.x(),
                           n0.y());
        p.save();
        // Since t is combined after this translation, it applies to the picture first; the drag
        // offset therefore stays in control pixels and is not scaled.
        if (CurrentTool() == tool::Pan && dragging_)
            p.translate(lastPx_ - pressPx_);
        p.setTransform(t, true);
        p.drawImage(QPointF(0, 0), front_);
        p.restore();
    } else if (rendering_ && !back_.isNull()) {
        p.drawImage(QPointF(0, 0), back_);
    }
    drawOverlay(p);
}

void MapView::drawOverlay(QPainter& p)
{
    const int t = CurrentTool();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black, 1, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (polyActive_ && !polyPixels_.isEmpty()) {
        QPolygonF poly(polyPixels_.toVector());
        // The cursor serves as a provisional last point, which the rubber band follows.
        poly << lastPx_;
        const CustomTool* ct = tools_.Find(t);
        if (t == tool::SelectPolygon || (ct && ct->Type == ToolType::Polygon))
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
    }
    if (currentNode_) {
        try {
            const QPointF c = map_->MapToScreen(
                NodeEditing::NodeAt(currentNode_->Original,
                                    NodeRef{currentNode_->Member, currentNode_->Part, currentNode_->Node}));
            p.fillRect(QRectF(c.x() - 3, c.y() - 3, 7, 7), Qt::red);
        } catch (const MapEngineError&) {
        }
    }
    if (edit_) {
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        if (edit_->Node >= 0) {
            const GeometryData& piece = *NodeEditing::Piece(edit_->Original, edit_->Member);
            const PointList& pts = piece.Parts[edit_->Part];
            const int n = edit_->Node;
            const bool closed = piece.Type == FeatureType::Region;
            const int count = pts.size();
            // A region's ring repeats its first point at the end, so the neighbours wrap past that
            // duplicate. In a square of 5 points, nodes 0 and 4 both get 3 and 1. The end of an
            // open line has a single neighbour.
            QList<int> neighbours;
            if (n > 0)
                neighbours << n - 1;
            else if (closed && count > 2)
                neighbours << count - 2;
            if (n + 1 < count)
                neighbours << n + 1;
            else if (closed && count > 2)
                neighbours << 1;
            for (int k : neighbours)
                p.drawLine(map_->MapToScreen(pts[k]), lastPx_);
        } else {
            p.drawLine(pressPx_, lastPx_);
        }
        return;
    }
    if (!dragging_)
        return;
    // Normalized because a drag may go up or left: from (300, 200) to (100, 50) the band is 200 x
    // 150 at (100, 50).
    const QRectF band = QRectF(pressPx_, lastPx_).normalized();
    const CustomTool* ct = tools_.Find(t);
    if (ct) {
        switch (ct->Type) {
        case ToolType::Line:
            p.drawLine(pressPx_, lastPx_);
            break;
        case ToolType::Circle: {
            // The press point is the centre and the cursor lies on the circle: a drag by (30, 40)
            // gives radius 50.
            const double r = std::hypot(lastPx_.x() - pressPx_.x(), lastPx_.y() - pressPx_.y());
            p.drawEllipse(pressPx_, r, r);
            break;
        }
        case ToolType::Rectangle:
            p.drawRect(band);
            break;
        default:
            break;
        }
        return;
    }
    switch (t) {
    case tool::ZoomIn:
    case tool::ZoomOut:
    case tool::SelectRect:
    case tool::Select:
        p.drawRect(band);
        break;
    case tool::SelectCircle: {
        const double r = std::hypot(lastPx_.x() - pressPx_.x(), lastPx_.y() - pressPx_.y());
        p.drawEllipse(pressPx_, r, r);
        break;
    }
    default:
        break;
    }
}

} // namespace engine
