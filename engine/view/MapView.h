// The map view widget of a map window: shows an engine Map, draws it into a cached picture in
// steps (the window stays responsive on large layers; the last picture, moved to the new view,
// is shown until the new one is ready), and turns mouse, wheel and keys into the tool events the
// program consumes. Every event is a Qt signal; each kind can be blocked on its own.
//
// Coordinates: MouseDown/Up/Move carry control pixels; ToolUsed and PolyToolUsed carry points of
// the map's NumericCoordSys. Buttons: 1 left, 2 right, 4 middle; shift state: 1 Shift, 2 Ctrl,
// 4 Alt. Keys are Windows virtual-key codes (letters, digits, Delete 46, Esc 27, Space 32,
// Enter 13, arrows 37-40); other keys pass their Qt code.
//
// Tools (see ViewTools): 1001 drag pans by the dragged pixels; 1003/1004 report ToolUsed first and
// zoom (in 2x about a click, to a dragged rectangle / out 2x, or so that the view shrinks into the
// dragged rectangle) unless the handler clears enableDefault; 1007 selects the topmost object of
// the visible selectable layers at a click (Shift toggles, an empty spot clears every selection)
// and, on the Editable layer, edits by FeatureEditMode; a press on a shown label selects that
// label and a drag moves it (an automatic label then becomes an edited one, anchor marked); 1008-1010 select
// in a circle, rectangle or polygon; 1011 labels the object under a click (Labels::LabelAtPoint); 1006
// reports the mouse events only (annotations are not kept); custom tools report as their type says. With
// SnapToNodeSupport every reported map point of a custom tool snaps to the nearest node within SnapTolerance
// pixels.
//
// Editing on the Editable layer with tool 1007 (FeatureEditMode): bit 1 a drag on a selected
// object moves it; bit 2 a drag on a node of a selected object moves the node (+4: the same node
// of other objects of the layer moves with it); 66 (2 + 64) a press on a segment of a selected
// object adds a node there and drags it. The members of a collection are edited node by node too.
// A click on a node (no drag) makes it the current node: Delete then removes that node (+8: the
// nodes at the same place in the layer's other objects go too) and the key goes no further (no
// KeyDown), so that the program does not delete the whole object; a node that would leave its part
// too small stays. Other Delete presses are the program's. Finished edits are written at once;
// Esc puts the object back and drops the current node.
//
// Custom tools created with infoTips show a tip beside the cursor with the running measure or the
// coordinates (ToolInfoTip).
#pragma once

#include "engine/Map.h"
#include "engine/view/MapRenderer.h"
#include "engine/view/ViewTools.h"
#include "engine/view/NodeEditing.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace engine {

class ToolInfoTip;

class MapView : public QWidget {
    Q_OBJECT
public:
    enum class Event {
        MouseDown,
        MouseUp,
        MouseMove,
        DblClick,
        KeyDown,
        MouseWheel,
        ToolUsed,
        PolyToolUsed,
        SelectionChanged,
        MapViewChanged,
        DrawUserLayer
    };

    // Shows `map` (kept by the caller) or a map of its own when none is given.
    explicit MapView(QWidget* parent = nullptr, engine::Map* map = nullptr);
    ~MapView() override;

    engine::Map& Map() { return *map_; }
    const engine::Map& Map() const { return *map_; }

    // ---- tools ----
    void CreateCustomTool(int number, int type, int cursor, int shiftCursor, int ctrlCursor,
                          bool infoTips = false);
    const ViewTools& Tools() const { return tools_; }
    int CurrentTool() const { return map_->CurrentTool(); }
    void SetCurrentTool(int tool); // also sets the cursor at once
    // Ends a drawing in progress (poly tools report flag 3, drags are dropped).
    void CancelTool();

    // ---- events ----
    void SetEventBlocked(Event e, bool blocked);
    bool IsEventBlocked(Event e) const;

    // ---- drawing ----
    // Redraws now, without steps (printing, tests, the program's "render now").
    void RenderNow();
    bool IsRendering() const { return rendering_; }
    // The last complete picture of the view (null before the first one).
    QImage Picture() const { return front_; }
    QList<ShownLabel> ShownLabels() const { return shownLabels_; }
    // Draws the view, laid out at the map's pixel size, into any painter rectangle.
    void PrintMap(QPainter& painter, const QRectF& rect);
    // Writes the view as a picture (see MapExport); throws MapEngineError.
    void ExportMap(const QString& fileName, int format, double width, double height);
    // Milliseconds a render step may take before the window gets control back.
    void SetStepBudget(int ms) { stepBudget_ = std::max(1, ms); }

    // Whether a click took a node for deletion (node editing).
    bool HasCurrentNode() const { return currentNode_.has_value(); }
    // The text of the tool's info tip; empty while it is hidden.
    QString InfoTipText() const;

    // The map point under a control pixel, snapped to a node when snapping is on and one is near.
    Point SnapPoint(const QPointF& pixel, bool* snapped = nullptr) const;

signals:
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void MouseMove(int shift, double x, double y);
    void DblClick();
    void KeyDown(int& key, int shift);
    void MouseWheel(int flags, int delta, double x, double y, bool& enableDefault);
    void ToolUsed(int tool, double x1, double y1, double x2, double y2, double distance, bool shift,
                  bool ctrl, bool& enableDefault);
    void PolyToolUsed(int tool, int flags, const engine::PointList& points, bool shift, bool ctrl,
                      bool& enableDefault);
    void SelectionChanged(engine::Layer* layer);
    void MapViewChanged();
    void DrawUserLayer(engine::Layer* layer, QPainter* painter, const QRectF& rect);
    // A render finished and its picture is shown.
    void RenderFinished();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void scheduleRender();
    void startRender();
    void renderStep();
    void finishRender();
    void onViewChanged();
    void onSelectionChanged(engine::Layer* layer);
    void updateCursor(Qt::KeyboardModifiers mods);
    bool blocked(Event e) const { return blocked_ & (1u << static_cast<unsigned>(e)); }

    // tools
    void endDrag(const QPointF& at, Qt::KeyboardModifiers mods);
    bool emitToolUsed(int tool, const Point& a, const Point& b, bool shift, bool ctrl);
    bool emitPolyToolUsed(int tool, int flags, bool shift, bool ctrl);
    void selectAt(const QPointF& px, bool shift);
    void selectWithin(const Feature& area, bool shift);
    Layer* topLayerWithin(const Feature& area, Features& found);
    bool startEdit(const QPointF& px, int mode);
    void moveEdit(const QPointF& px);
    void finishEdit(const QPointF& px);
    void drawOverlay(QPainter& p);

    std::unique_ptr<engine::Map> ownMap_;
    engine::Map* map_;
    ViewTools tools_;
    unsigned blocked_ = 0;

    // picture
    QImage front_, back_;
    ViewTransform frontView_;
    bool frontValid_ = false;
    std::unique_ptr<QPainter> backPainter_;
    std::unique_ptr<MapRenderer> renderer_;
    QTimer throttle_, stepTimer_;
    bool rendering_ = false, renderPending_ = false;
    int stepBudget_ = 25;
    QList<ShownLabel> shownLabels_;

    // tool state
    bool dragging_ = false;
    QPointF pressPx_, lastPx_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    PointList polyPoints_;      // map points of a poly tool or the selection polygon
    QList<QPointF> polyPixels_; // the same in pixels, for the rubber band
    bool polyActive_ = false;
    bool suppressNextPress_ = false;
    // editing
    struct Edit {
        std::shared_ptr<Layer> L;
        int Key = 0;
        int Part = -1, Node = -1; // a node, or -1 for the whole object
        bool Coincident = false;
        Point Start;
        GeometryData Original;
        bool NodeAdded = false; // the object was written with a new node when the drag began
        int Member = -1;        // the collection member holding the node, -1 the object itself
    };
    std::optional<Edit> edit_;
    std::optional<Edit> currentNode_; // a node taken by a click, for Delete
    bool deleteCurrentNode();
    ToolInfoTip* infoTip_ = nullptr;
    // A label taken with the select tool: its layer, object and anchor in pixels at the press.
    struct LabelDrag {
        Layer* L = nullptr;
        int Key = 0;
        QString Text;
        QPointF AnchorPx;
    };
    std::optional<LabelDrag> labelDrag_;
    bool startLabelDrag(const QPointF& px);
    void finishLabelDrag(const QPointF& px);
};

} // namespace engine
