/*
 * Turns mouse, wheel and key events on a map widget into signals for the program and into the
 * map's own tools: pan, zoom, select, label and edit. A left press records where it began and then
 * starts a poly shape, a label drag, an edit or a plain drag; moves follow it and the release ends
 * it. A poly shape instead lasts over several presses until a double click or a cancel. Signals go
 * out before the built-in action, and some let a listener call that action off. Selections end in
 * selectAt for a click and in selectWithin for an area.
 */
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

// The codes are bits, one a button; a button not listed gives 0, and its signal is still sent.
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

// Shift adds 1, Ctrl 2 and Alt 4, so Shift with Alt gives 5.
int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Gives listeners Windows virtual key codes. Letters and digits have the same value in Qt, F5
// becomes 112 + 4 = 116, and a key not listed keeps its Qt value.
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

// Callers pass a closed ring, its first point repeated at the end; nothing here closes it.
Feature regionOf(const Map& map, const PointList& pts)
{
    Points p;
    for (const Point& q : pts)
        p.Add(q);
    return map.FeatureFactory().CreateRegion(p);
}
} // namespace

// Without a map given, the view makes one and owns it through ownMap_; a map passed in stays its
// caller's. In both cases map_ is the pointer the rest of the code uses.
MapView::MapView(QWidget* parent, engine::Map* map) : QWidget(parent)
{
    if (!map) {
        ownMap_ = std::make_unique<engine::Map>();
        map = ownMap_.get();
    }
    map_ = map;
    // Qt no longer clears the widget before a paint, so painting must cover every pixel of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held too: the info tip, the cursor and an open poly shape
    // follow them.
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
    // The timers would start or continue a render, so they stop before the renderer goes; an owned
    // map goes last, after what draws it.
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
    // Redefining the tool in use shows its new cursor at once.
    tools_.CreateCustomTool(number, type, cursor, shiftCursor, ctrlCursor, infoTips);
    if (number == CurrentTool())
        updateCursor(Qt::NoModifier);
}

void MapView::SetCurrentTool(int t)
{
    // Cancelled while the old tool is still current, so that the closing poly event carries the
    // old tool's number.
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
    // Each event has its own bit: the event of value 3 is held in bit 8, and blocking it leaves
    // the others as they were.
    const unsigned bit = 1u << static_cast<unsigned>(e);
    blocked_ = b ? blocked_ | bit : blocked_ & ~bit;
}

bool MapView::IsEventBlocked(Event e) const
{
    return blocked(e);
}

// Drops whatever the current tool has begun. The poly event goes out first, while polyPoints_
// still holds the points it reports.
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
            // The added node is already in the table, so the original geometry is written back. If
            // that fails, the error is dropped and the rest of the cancel still runs.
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

// Returns whether the built-in action may go on. With the signal blocked nobody can refuse, so the
// answer is true.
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

// Returns the nearest node within the snap tolerance on the screen, or the plain map point, with
// snapped false, when there is none or snapping is off.
Point MapView::SnapPoint(const QPointF& pixel, bool* snapped) const
{
    if (snapped)
        *snapped = false;
    const Point raw = map_->ScreenToMap(pixel);
    if (!map_->SnapToNodeSupport())
        return raw;
    const double tol = map_->SnapTolerance();
    const double units = tol * map_->NumericUnitsPerPixel();
    // The small addition lets a node at exactly the tolerance count, since the test below is a
    // strict less-than. At equal distances the node found first stays.
    double best = tol + 1e-9;
    Point found = raw;
    Record r;
    for (const auto& lp : map_->Layers()) {
        Layer& l = *lp;
        if (!l.Visible() || l.IsUserDrawn() || !l.Table() || !l.VisibleAtZoom(map_->Zoom()))
            continue;
        // The window only narrows the search; the pixel distance decides. With a tolerance of 5, a
        // node 4 pixels across and 4 down lies in the window, but at 5.66 pixels it is not taken.
        const Rectangle w(raw.X - units, raw.Y - units, raw.X + units, raw.Y + units);
        for (int key : l.KeysInRectangle(l.WindowToTable(w))) {
            if (!l.Table()->Storage->ReadRow(key, r))
                continue;
            l.GeometryToNumeric(r.Geometry); // the rows are in the table's system
            // Takes itself as an argument because a lambda cannot name itself; this way members
            // nested to any depth are visited.
            auto visit = [&](const GeometryData& g, auto&& self) -> void {
                for (const GeometryData& m : g.Members)
                    self(m, self);
                QList<Point> pts;
                for (const PointList& part : g.Parts)
                    pts += part;
                // A symbol's anchor is added to the points by hand, as it is not taken from the
                // parts.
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
    // Set by the left button alone, after the checks above, so a right press during a drag does
    // not move the drag's start.
    pressPx_ = lastPx_ = px;
    pressButton_ = e->button();
    const int t = CurrentTool();
    const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
    if (const CustomTool* ct = tools_.Find(t)) {
        if (ct->Type == ToolType::Polyline || ct->Type == ToolType::Polygon) {
            polyPoints_ << SnapPoint(px);
            polyPixels_ << px;
            // Read before polyActive_ is set: flag 0 opens a shape and 1 adds a point to it. A
            // double click later sends 2 and a cancel 3.
            const bool first = !polyActive_;
            polyActive_ = true;
            emitPolyToolUsed(t, first ? 0 : 1, shift, ctrl);
            update();
            return;
        }
        dragging_ = true;
        return;
    }
    // Points are neither snapped nor reported with a poly event; the double click makes the
    // selection from them.
    if (t == tool::SelectPolygon) {
        polyPoints_ << map_->ScreenToMap(px);
        polyPixels_ << px;
        polyActive_ = true;
        update();
        return;
    }
    // A label is tried before an object edit, and Shift skips both, so that a Shift press goes on
    // to add to the selection.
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
    // An edit under way takes the move for itself; the repaint below is for drags and poly shapes.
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
    // An edit or a label drag returned from the press before dragging_ was set, so each is ended
    // here and endDrag is not reached.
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
    // Less than 3 pixels of movement counts as a click: 2 across and 2 down is 2.83, a click,
    // while 3 straight across is a drag.
    const bool click = std::hypot(px.x() - pressPx_.x(), px.y() - pressPx_.y()) < 3.0;
    update();
    if (const CustomTool* ct = tools_.Find(t)) {
        const Point a = SnapPoint(pressPx_);
        // A point tool or a click reports one place twice, which gives the signal a distance of 0.
        const Point b = ct->Type == ToolType::Point || click ? a : SnapPoint(px);
        emitToolUsed(t, a, b, shift, ctrl);
        return;
    }
    const Point a = map_->ScreenToMap(pressPx_), b = map_->ScreenToMap(px);
    switch (t) {
    case tool::Pan:
        // Pans for any movement at all, even one short enough to count as a click. Moving 10
        // pixels right and 10 down calls Pan(-10, 10).
        if (!click || px != pressPx_)
            map_->Pan(-(px.x() - pressPx_.x()), px.y() - pressPx_.y());
        break;
    case tool::ZoomIn:
    case tool::ZoomOut: {
        // Asked before the zoom changes; a listener that clears enable leaves the map as it is.
        if (!emitToolUsed(t, a, click ? a : b, shift, ctrl))
            break;
        if (click) {
            map_->ZoomTo(t == tool::ZoomIn ? map_->Zoom() / 2 : map_->Zoom() * 2, a.X, a.Y);
        } else if (t == tool::ZoomIn) {
            const double wpx = std::abs(px.x() - pressPx_.x()), hpx = std::abs(px.y() - pressPx_.y());
            // The larger fraction keeps the whole rectangle in view: on an 800 by 600 map, 200 by
            // 300 pixels gives max(0.25, 0.5), so the zoom halves.
            const double f = std::max(wpx / map_->Width(), hpx / map_->Height());
            const Point c = map_->ScreenToMap((px + pressPx_) / 2.0);
            map_->ZoomTo(map_->Zoom() * std::max(f, 1e-6), c.X, c.Y);
        } else {
            // At least one pixel each way, as a drag straight along one axis would otherwise
            // divide by zero below.
            const double wpx = std::max(1.0, std::abs(px.x() - pressPx_.x()));
            const double hpx = std::max(1.0, std::abs(px.y() - pressPx_.y()));
            // The smaller ratio is used here: on an 800 by 600 map, 200 by 300 pixels gives min(4,
            // 2), so the zoom doubles.
            const double f = std::min(map_->Width() / wpx, map_->Height() / hpx);
            const Point c = map_->ScreenToMap((px + pressPx_) / 2.0);
            map_->ZoomTo(map_->Zoom() * f, c.X, c.Y);
        }
        break;
    }
    case tool::Select:
        // The rectangle runs along the map's axes, built from two opposite corners, where
        // SelectRect turns all four from the screen.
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
        // Makes 65 points for 64 sides. The remainder brings the last angle back to 0, so the ring
        // closes on exactly its first point, with no rounding gap.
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

// Ends an open poly shape. It adds no point of its own: the presses have already placed them all.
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
            // The ring is closed on a copy. With fewer than three points nothing is selected, but
            // the shape is still dropped below.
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
    // The mode is read again, as a listener may have changed it. Setting enable cannot make the
    // wheel zoom while the mode is below 2.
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
    // A key of 0 ends here, after its signal: it neither cancels a tool nor updates the cursor.
    if (key == 0)
        return;
    if (key == 27) // Esc ends a poly tool with flag 3 and drops a drag or an edit
        CancelTool();
    updateCursor(e->modifiers());
}

// The first layer in order with an object at the point decides, and later ones are not searched. A
// plain click selects that object alone; with Shift it is switched in or out and other layers keep
// their selections. A plain click on nothing clears everything.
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

// Fills found only when it returns a layer; on null it is left untouched.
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

// Only the first layer with objects in the area is selected from. Shift adds them and, unlike a
// Shift click, does not take out those already selected.
void MapView::selectWithin(const Feature& area, bool shift)
{
    Features found;
    Layer* l = nullptr;
    try {
        // If the search throws, the selection stays as it was, whereas a search that finds nothing
        // clears it unless Shift is held.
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

} // namespace engine
