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
        const size_t bytes = size_t(w) * size_t(h) * 4;
        Block* block = nullptr;
        {
            Kept& k = kept();
            std::lock_guard<std::mutex> lock(k.Mutex);
            std::vector<Block*>& kept = k.Blocks;
            for (auto it = kept.begin(); it != kept.end(); ++it)
                if ((*it)->Bytes == bytes) {
                    block = *it;
                    kept.erase(it);
                    break;
                }
        }
        if (!block) {
            block = static_cast<Block*>(std::malloc(sizeof(Block) + bytes));
            if (!block)
                return QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            block->Bytes = bytes;
        }
        return QImage(reinterpret_cast<uchar*>(block + 1), w, h, qsizetype(w) * 4,
                      QImage::Format_ARGB32_Premultiplied, &giveBack, block);
    }

private:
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
            if (block->Bytes <= MaxBytes) {
                kept.push_back(block);
                if (kept.size() <= MaxBlocks)
                    return;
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

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

int virtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_F1:
        return 112;
    default:
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
            return 112 + (qtKey - Qt::Key_F1);
        return qtKey;
    }
}

Feature regionOf(const Map& map, const PointList& pts)
{
    Points p;
    for (const Point& q : pts)
        p.Add(q);
    return map.FeatureFactory().CreateRegion(p);
}

double segDistance(const QPointF& p, const QPointF& a, const QPointF& b, double* t = nullptr)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    if (t)
        *t = u;
    return std::hypot(p.x() - (a.x() + u * dx), p.y() - (a.y() + u * dy));
}

} // namespace

MapView::MapView(QWidget* parent, engine::Map* map) : QWidget(parent)
{
    if (!map) {
        ownMap_ = std::make_unique<engine::Map>();
        map = ownMap_.get();
    }
    map_ = map;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    throttle_.setSingleShot(true);
    stepTimer_.setSingleShot(true);
    connect(&throttle_, &QTimer::timeout, this, &MapView::startRender);
    connect(&stepTimer_, &QTimer::timeout, this, &MapView::renderStep);
    connect(map_, &Map::MapViewChanged, this, &MapView::onViewChanged);
    connect(map_, &Map::RefreshRequested, this, &MapView::scheduleRender);
    connect(map_, &Map::SelectionChanged, this, &MapView::onSelectionChanged);
    connect(map_, &QObject::destroyed, this, [this] {
        // A map owned elsewhere went first: stop drawing it.
        renderer_.reset();
        backPainter_.reset();
        rendering_ = false;
    });
    resize(map_->Width(), map_->Height());
    updateCursor(Qt::NoModifier);
    infoTip_ = new ToolInfoTip(this);
}

MapView::~MapView()
{
    // Nothing of the map reaches this view while it goes (its own map goes with it).
    disconnect(map_, nullptr, this, nullptr);
    stepTimer_.stop();
    throttle_.stop();
    renderer_.reset();
    backPainter_.reset();
    ownMap_.reset();
}

// ---------------------------------------------------------------- tools and events

void MapView::CreateCustomTool(int number, int type, int cursor, int shiftCursor, int ctrlCursor,
                               bool infoTips)
{
    tools_.CreateCustomTool(number, type, cursor, shiftCursor, ctrlCursor, infoTips);
    if (number == CurrentTool())
        updateCursor(Qt::NoModifier);
}

void MapView::SetCurrentTool(int t)
{
    if (t != CurrentTool())
        CancelTool();
    infoTip_->hide();
    map_->SetCurrentTool(t);
    updateCursor(Qt::NoModifier);
}

void MapView::updateCursor(Qt::KeyboardModifiers mods)
{
    setCursor(tools_.CursorFor(CurrentTool(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier));
}

void MapView::SetEventBlocked(Event e, bool b)
{
    const unsigned bit = 1u << static_cast<unsigned>(e);
    blocked_ = b ? blocked_ | bit : blocked_ & ~bit;
}

bool MapView::IsEventBlocked(Event e) const
{
    return blocked(e);
}

void MapView::CancelTool()
{
    if (polyActive_) {
        const CustomTool* t = tools_.Find(CurrentTool());
        if (t && (t->Type == ToolType::Polyline || t->Type == ToolType::Polygon))
            emitPolyToolUsed(CurrentTool(), 3, false, false);
    }
    if (edit_) {
        // Nothing of a drag is written before the release, except a node added when it began.
        if (edit_->NodeAdded) {
            try {
                Feature f = edit_->L->GetFeatureByID(edit_->Key);
                f.SetGeometry(edit_->Original);
                f.Update();
                map_->Refresh();
            } catch (const MapEngineError&) {
            }
        }
        edit_.reset();
    }
    currentNode_.reset();
    polyActive_ = false;
    polyPoints_.clear();
    polyPixels_.clear();
    dragging_ = false;
    update();
}

bool MapView::emitToolUsed(int t, const Point& a, const Point& b, bool shift, bool ctrl)
{
    bool enable = true;
    const double dist = (a == b) ? 0.0 : map_->Distance(a.X, a.Y, b.X, b.Y);
    if (!blocked(Event::ToolUsed))
        emit ToolUsed(t, a.X, a.Y, b.X, b.Y, dist, shift, ctrl, enable);
    return enable;
}

bool MapView::emitPolyToolUsed(int t, int flags, bool shift, bool ctrl)
{
    bool enable = true;
    if (!blocked(Event::PolyToolUsed))
        emit PolyToolUsed(t, flags, polyPoints_, shift, ctrl, enable);
    return enable;
}

Point MapView::SnapPoint(const QPointF& pixel, bool* snapped) const
{
    if (snapped)
        *snapped = false;
    const Point raw = map_->ScreenToMap(pixel);
    if (!map_->SnapToNodeSupport())
        return raw;
    const double tol = map_->SnapTolerance();
    const double units = tol * map_->NumericUnitsPerPixel();
    double best = tol + 1e-9;
    Point found = raw;
    Record r;
    for (const auto& lp : map_->Layers()) {
        Layer& l = *lp;
        if (!l.Visible() || l.IsUserDrawn() || !l.Table() || !l.VisibleAtZoom(map_->Zoom()))
            continue;
        const Rectangle w(raw.X - units, raw.Y - units, raw.X + units, raw.Y + units);
        for (int key : l.KeysInRectangle(l.WindowToTable(w))) {
            if (!l.Table()->Storage->ReadRow(key, r))
                continue;
            l.GeometryToNumeric(r.Geometry); // the rows are in the table's system
            auto visit = [&](const GeometryData& g, auto&& self) -> void {
                for (const GeometryData& m : g.Members)
                    self(m, self);
                QList<Point> pts;
                for (const PointList& part : g.Parts)
                    pts += part;
                if (g.Type == FeatureType::Symbol)
                    pts << g.Anchor;
                for (const Point& p : pts) {
                    const QPointF s = map_->MapToScreen(p);
                    const double d = std::hypot(s.x() - pixel.x(), s.y() - pixel.y());
                    if (d < best) {
                        best = d;
                        found = p;
                        if (snapped)
                            *snapped = true;
                    }
                }
            };
            visit(r.Geometry, visit);
        }
    }
    return found;
}

void MapView::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF px = e->position();
    if (!blocked(Event::MouseDown))
        emit MouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), px.x(), px.y());
    if (e->button() != Qt::LeftButton)
        return;
    if (suppressNextPress_) {
        // The second press of a double click: the double-click handler takes it.
        suppressNextPress_ = false;
        return;
    }
    pressPx_ = lastPx_ = px;
    pressButton_ = e->button();
    const int t = CurrentTool();
    const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
    if (const CustomTool* ct = tools_.Find(t)) {
        if (ct->Type == ToolType::Polyline || ct->Type == ToolType::Polygon) {
            polyPoints_ << SnapPoint(px);
            polyPixels_ << px;
            const bool first = !polyActive_;
            polyActive_ = true;
            emitPolyToolUsed(t, first ? 0 : 1, shift, ctrl);
            update();
            return;
        }
        dragging_ = true;
        return;
    }
    if (t == tool::SelectPolygon) {
        polyPoints_ << map_->ScreenToMap(px);
        polyPixels_ << px;
        polyActive_ = true;
        update();
        return;
    }
    if (t == tool::Select && !shift && startLabelDrag(px))
        return;
    if (t == tool::Select) {
        const int mode = map_->FeatureEditMode();
        if (!shift && startEdit(px, mode))
            return;
    }
    dragging_ = true;
}

void MapView::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF px = e->position();
    updateCursor(e->modifiers());
    if (!blocked(Event::MouseMove))
        emit MouseMove(shiftCode(e->modifiers()), px.x(), px.y());
    lastPx_ = px;
    infoTip_->Follow(*map_, tools_.Find(CurrentTool()), px, dragging_, map_->ScreenToMap(pressPx_),
                     polyPoints_);
    if (edit_) {
        moveEdit(px);
        return;
    }
    if (dragging_ || polyActive_)
        update();
}

void MapView::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF px = e->position();
    if (!blocked(Event::MouseUp))
        emit MouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), px.x(), px.y());
    if (e->button() != Qt::LeftButton)
        return;
    if (edit_) {
        finishEdit(px);
        return;
    }
    if (labelDrag_) {
        finishLabelDrag(px);
        return;
    }
    if (dragging_)
        endDrag(px, e->modifiers());
}

void MapView::endDrag(const QPointF& px, Qt::KeyboardModifiers mods)
{
    dragging_ = false;
    const int t = CurrentTool();
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    const bool click = std::hypot(px.x() - pressPx_.x(), px.y() - pressPx_.y()) < 3.0;
    update();
    if (const CustomTool* ct = tools_.Find(t)) {
        const Point a = SnapPoint(pressPx_);
        const Point b = ct->Type == ToolType::Point || click ? a : SnapPoint(px);
        emitToolUsed(t, a, b, shift, ctrl);
        return;
    }
    const Point a = map_->ScreenToMap(pressPx_), b = map_->ScreenToMap(px);
    switch (t) {
    case tool::Pan:
        if (!click || px != pressPx_)
            map_->Pan(-(px.x() - pressPx_.x()), px.y() - pressPx_.y());
        break;
    case tool::ZoomIn:
    case tool::ZoomOut: {
        if (!emitToolUsed(t, a, click ? a : b, shift, ctrl))
            break;
        if (click) {
            map_->ZoomTo(t == tool::ZoomIn ? map_->Zoom() / 2 : map_->Zoom() * 2, a.X, a.Y);
        } else if (t == tool::ZoomIn) {
            const double wpx = std::abs(px.x() - pressPx_.x()), hpx = std::abs(px.y() - pressPx_.y());
            const double f = std::max(wpx / map_->Width(), hpx / map_->Height());
            const Point c = map_->ScreenToMap((px + pressPx_) / 2.0);
            map_->ZoomTo(map_->Zoom() * std::max(f, 1e-6), c.X, c.Y);
        } else {
            const double wpx = std::max(1.0, std::abs(px.x() - pressPx_.x()));
            const double hpx = std::max(1.0, std::abs(px.y() - pressPx_.y()));
            const double f = std::min(map_->Width() / wpx, map_->Height() / hpx);
            const Point c = map_->ScreenToMap((px + pressPx_) / 2.0);
            map_->ZoomTo(map_->Zoom() * f, c.X, c.Y);
        }
        break;
    }
    case tool::Select:
        if (click)
            selectAt(px, shift);
        else
            selectWithin(regionOf(*map_, {a, Point(b.X, a.Y), b, Point(a.X, b.Y), a}), shift);
        break;
    case tool::SelectRect:
        if (click)
            selectAt(px, shift);
        else {
            // The rectangle on the screen (a rotated map turns it in map space).
            const Point c2 = map_->ScreenToMap(QPointF(px.x(), pressPx_.y()));
            const Point c4 = map_->ScreenToMap(QPointF(pressPx_.x(), px.y()));
            selectWithin(regionOf(*map_, {a, c2, b, c4, a}), shift);
        }
        break;
    case tool::Label:
        if (click) {
            // The topmost visible layer with an object here gets that object's label.
            for (const auto& lp : map_->Layers()) {
                if (!lp->Visible() || lp->IsUserDrawn() || !lp->Table() || !lp->VisibleAtZoom(map_->Zoom()))
                    continue;
                if (Labels::LabelAtPoint(*map_, *lp, a.X, a.Y)) {
                    map_->Refresh();
                    break;
                }
            }
        }
        break;
    case tool::SelectCircle: {
        if (click) {
            selectAt(px, shift);
            break;
        }
        const double rpx = std::hypot(px.x() - pressPx_.x(), px.y() - pressPx_.y());
        PointList ring;
        for (int i = 0; i <= 64; ++i) {
            const double ang = 2 * M_PI * (i % 64) / 64;
            ring << map_->ScreenToMap(pressPx_ + QPointF(rpx * std::cos(ang), rpx * std::sin(ang)));
        }
        selectWithin(regionOf(*map_, ring), shift);
        break;
    }
    default:
        break;
    }
}

void MapView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!blocked(Event::DblClick))
        emit DblClick();
    const int t = CurrentTool();
    const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
    if (polyActive_) {
        const CustomTool* ct = tools_.Find(t);
        if (ct && (ct->Type == ToolType::Polyline || ct->Type == ToolType::Polygon)) {
            emitPolyToolUsed(t, 2, shift, ctrl);
        } else if (t == tool::SelectPolygon && polyPoints_.size() >= 3) {
            PointList ring = polyPoints_;
            ring << ring.first();
            selectWithin(regionOf(*map_, ring), shift);
        }
        polyActive_ = false;
        polyPoints_.clear();
        polyPixels_.clear();
        update();
    }
}

void MapView::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    const QPointF px = e->position();
    bool enable = map_->MouseWheelSupport() >= 2;
    if (!blocked(Event::MouseWheel))
        emit MouseWheel(0, delta, px.x(), px.y(), enable);
    if (enable && delta != 0 && map_->MouseWheelSupport() >= 2)
        map_->SetZoom(delta > 0 ? map_->Zoom() / 2 : map_->Zoom() * 2);
    e->accept();
}

void MapView::keyPressEvent(QKeyEvent* e)
{
    int key = virtualKey(e->key());
    if (key == 46 && currentNode_ && deleteCurrentNode())
        return; // the node went; the program's Delete (the whole object) does not follow
    if (!blocked(Event::KeyDown))
        emit KeyDown(key, shiftCode(e->modifiers()));
    if (key == 0)
        return;
    if (key == 27) // Esc ends a poly tool with flag 3 and drops a drag or an edit
        CancelTool();
    updateCursor(e->modifiers());
}

void MapView::selectAt(const QPointF& px, bool shift)
{
    const Point p = map_->ScreenToMap(px);
    for (const auto& lp : map_->Layers()) {
        Layer& l = *lp;
        if (!l.Visible() || !l.Selectable() || l.IsUserDrawn() || !l.VisibleAtZoom(map_->Zoom()))
            continue;
        Features found = l.SearchAtPoint(p);
        if (found.IsEmpty())
            continue;
        // The last object in stored order is drawn on top.
        const Feature top = found.Item(found.Count());
        if (!shift) {
            for (const auto& other : map_->Layers())
                if (other.get() != &l && other->Selection().Count() > 0)
                    other->Selection().ClearSelection();
            l.Selection().Replace(top);
        } else if (l.Selection().Contains(top)) {
            l.Selection().Remove(top);
        } else {
            l.Selection().Add(top);
        }
        return;
    }
    if (!shift)
        map_->Layers().ClearSelection();
}

Layer* MapView::topLayerWithin(const Feature& area, Features& found)
{
    for (const auto& lp : map_->Layers()) {
        Layer& l = *lp;
        if (!l.Visible() || !l.Selectable() || l.IsUserDrawn() || !l.VisibleAtZoom(map_->Zoom()))
            continue;
        Features f = l.SearchWithinFeature(area, 0);
        if (!f.IsEmpty()) {
            found = f;
            return &l;
        }
    }
    return nullptr;
}

void MapView::selectWithin(const Feature& area, bool shift)
{
    Features found;
    Layer* l = nullptr;
    try {
        l = topLayerWithin(area, found);
    } catch (const MapEngineError&) {
        return; // a degenerate area selects nothing
    }
    if (!l) {
        if (!shift)
            map_->Layers().ClearSelection();
        return;
    }
    if (!shift) {
        for (const auto& other : map_->Layers())
            if (other.get() != l && other->Selection().Count() > 0)
                other->Selection().ClearSelection();
        l->Selection().Replace(found);
    } else {
        l->Selection().Add(found);
    }
}

// ---------------------------------------------------------------- editing

bool MapView::startEdit(const QPointF& px, int mode)
{
    Layer* editable = nullptr;
    std::shared_ptr<Layer> ptr;
    for (const auto& lp : map_->Layers())
        if (lp->Editable() && lp->Visible() && !lp->IsUserDrawn()) {
            editable = lp.get();
            ptr = lp;
            break;
        }
    if (!editable || editable->Selection().Count() == 0)
        return false;
    const double tol = std::max(3, map_->SnapTolerance());
    for (int i = 1; i <= editable->Selection().Count(); ++i) {
        const Feature f = editable->Selection().Item(i);
        const GeometryData g = f.Geometry();
        const auto pieces =
            (mode & 2) ? NodeEditing::Pieces(g) : QList<std::pair<int, const GeometryData*>>();
        for (const auto& [member, piece] : pieces) {
            // A node under the cursor (of the object or of a collection member)?
            for (int part = 0; part < piece->Parts.size(); ++part)
                for (int n = 0; n < piece->Parts[part].size(); ++n) {
                    const QPointF s = map_->MapToScreen(piece->Parts[part][n]);
                    if (std::hypot(s.x() - px.x(), s.y() - px.y()) <= tol) {
                        edit_ = Edit{ptr, f.FeatureKey(), part, n, bool(mode & 4), piece->Parts[part][n], g};
                        edit_->Member = member;
                        return true;
                    }
                }
        }
        for (const auto& [member, piece] : pieces) {
            if (mode & 64 && piece->Type != FeatureType::MultiPoint) {
                // Add a node on the segment under the cursor, then drag it.
                for (int part = 0; part < piece->Parts.size(); ++part) {
                    const PointList& pts = piece->Parts[part];
                    for (int n = 0; n + 1 < pts.size(); ++n) {
                        if (segDistance(px, map_->MapToScreen(pts[n]), map_->MapToScreen(pts[n + 1])) > tol)
                            continue;
                        GeometryData ng = g;
                        NodeEditing::Piece(ng, member)->Parts[part].insert(n + 1, map_->ScreenToMap(px));
                        Feature stored = f;
                        stored.SetGeometry(ng);
                        stored.Update();
                        edit_ = Edit{ptr, f.FeatureKey(), part, n + 1, false, map_->ScreenToMap(px), g};
                        edit_->NodeAdded = true;
                        edit_->Member = member;
                        map_->Refresh();
                        return true;
                    }
                }
            }
        }
        if (mode & 1) {
            // Inside the object (or on it)?
            const Features hit = editable->SearchAtPoint(map_->ScreenToMap(px));
            if (hit.Contains(f)) {
                edit_ = Edit{ptr, f.FeatureKey(), -1, -1, false, map_->ScreenToMap(px), g};
                return true;
            }
        }
    }
    return false;
}

void MapView::moveEdit(const QPointF& px)
{
    lastPx_ = px;
    update(); // the rubber shape follows in the overlay
}

void MapView::finishEdit(const QPointF& px)
{
    Edit e = *edit_;
    edit_.reset();
    currentNode_.reset();
    if (px == pressPx_ && e.Node >= 0 && !e.NodeAdded) {
        currentNode_ = e; // a click on a node takes it (Delete removes it)
        update();
        return;
    }
    if (px == pressPx_ && e.Node < 0)
        return; // a plain click on a selected object
    const Point to = e.Node >= 0 ? SnapPoint(px) : map_->ScreenToMap(px);
    try {
        Feature f = e.L->GetFeatureByID(e.Key);
        GeometryData g = f.Geometry();
        if (e.Node >= 0) {
            const NodeRef ref{e.Member, e.Part, e.Node};
            const Point from = NodeEditing::NodeAt(g, ref);
            NodeEditing::MoveNode(g, ref, to); // a region's closing point moves with its first point
            f.SetGeometry(g);
            f.Update();
            if (e.Coincident) // the same node of other objects of the layer moves with it
                NodeEditing::MoveCoincident(*e.L, e.Key, from, to);
        } else {
            f.Offset(to.X - e.Start.X, to.Y - e.Start.Y);
            f.Update();
        }
    } catch (const MapEngineError&) {
        // The object went away or the write was refused: the table keeps what it had.
    }
    map_->Refresh();
}

bool MapView::deleteCurrentNode()
{
    const Edit n = *currentNode_;
    currentNode_.reset();
    update();
    if (!(map_->FeatureEditMode() & 2) || !n.L->Editable())
        return false; // node editing is off now: the key is the program's
    try {
        if (NodeEditing::DeleteStoredNode(*n.L, n.Key, NodeRef{n.Member, n.Part, n.Node}, n.Start,
                                          map_->FeatureEditMode() & 8))
            map_->Refresh();
    } catch (const MapEngineError&) {
        // The write was refused: the table keeps what it had.
    }
    return true;
}

void MapView::leaveEvent(QEvent* e)
{
    infoTip_->hide(); // the tip follows the cursor only over the map
    QWidget::leaveEvent(e);
}

QString MapView::InfoTipText() const
{
    return infoTip_->isHidden() ? QString() : infoTip_->text();
}

bool MapView::startLabelDrag(const QPointF& px)
{
    for (int i = int(shownLabels_.size()) - 1; i >= 0; --i) {
        const ShownLabel& s = shownLabels_[i];
        if (!s.Box.containsPoint(px, Qt::OddEvenFill) || map_->Layers().IndexOf(s.SourceLayer) == 0)
            continue;
        labelDrag_ = LabelDrag{s.SourceLayer, s.FeatureKey, s.Text, s.Anchor};
        Labels& set = Labels::Of(*s.SourceLayer);
        for (int k = 1; k <= set.Count(); ++k)
            set.Item(k).SetSelected(set.Item(k).FeatureKey() == s.FeatureKey);
        return true;
    }
    return false;
}

void MapView::finishLabelDrag(const QPointF& px)
{
    const LabelDrag d = *labelDrag_;
    labelDrag_.reset();
    if (std::hypot(px.x() - pressPx_.x(), px.y() - pressPx_.y()) < 3.0 || map_->Layers().IndexOf(d.L) == 0)
        return;
    // An automatic label becomes an edited one when it is moved.
    Labels& set = Labels::Of(*d.L);
    Label* l = set.ForFeature(d.Key);
    if (!l) {
        const LabelProperties& lp = d.L->LabelProperties();
        Label n;
        const Point at = map_->ScreenToMap(d.AnchorPx);
        n.SetAnchor(at.X, at.Y);
        n.SetCaption(d.Text);
        n.SetPosition(lp.Position());
        n.SetOffset(lp.Offset());
        n.SetLineType(lp.LineType());
        n.SetStyle(lp.Style());
        n.SetFeatureKey(d.Key);
        n.SetVisible(true);
        n.ClearMarks();
        l = &set.Add(n);
    }
    const Point to = map_->ScreenToMap(d.AnchorPx + (px - pressPx_));
    l->SetAnchor(to.X, to.Y);
    l->SetSelected(true);
    map_->Refresh();
}

// ---------------------------------------------------------------- drawing

void MapView::onViewChanged()
{
    if (!blocked(Event::MapViewChanged))
        emit MapViewChanged();
    scheduleRender();
}

void MapView::onSelectionChanged(engine::Layer* layer)
{
    currentNode_.reset();
    if (!blocked(Event::SelectionChanged))
        emit SelectionChanged(layer);
    scheduleRender();
}

void MapView::scheduleRender()
{
    if (!map_->AutoRedraw()) {
        renderPending_ = true;
        return;
    }
    renderPending_ = false;
    if (!throttle_.isActive())
        throttle_.start(frontValid_ ? std::min(map_->RedrawInterval(), 50) : 0);
}

void MapView::startRender()
{
    // A newer view replaces a render under way.
    stepTimer_.stop();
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
    renderStep();
}

void MapView::renderStep()
{
    if (!renderer_)
        return;
    if (renderer_->Step(stepBudget_)) {
        finishRender();
        return;
    }
    if (!frontValid_)
        update(); // nothing shown yet: let the first objects appear at once
    stepTimer_.start(0);
}

void MapView::finishRender()
{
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
        const QPointF n0 = place(o0), n1 = place(o1), n2 = place(o2);
        const QTransform t((n1.x() - n0.x()) / front_.width(), (n1.y() - n0.y()) / front_.width(),
                           (n2.x() - n0.x()) / front_.height(), (n2.y() - n0.y()) / front_.height(), n0.x(),
                           n0.y());
        p.save();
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
    const QRectF band = QRectF(pressPx_, lastPx_).normalized();
    const CustomTool* ct = tools_.Find(t);
    if (ct) {
        switch (ct->Type) {
        case ToolType::Line:
            p.drawLine(pressPx_, lastPx_);
            break;
        case ToolType::Circle: {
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
