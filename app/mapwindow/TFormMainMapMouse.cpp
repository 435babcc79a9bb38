// The map window's handlers of the view's mouse, wheel, key and tool events: the cursor position,
// clicks and tool uses turned into object events, the ruler, the info and zoom tools, the hot keys,
// and the second steps of operations that wait for a selection or a click.
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/MapView.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTimer>

namespace {

// Windows virtual-key codes the handlers use.
enum : int {
    vkReturn = 13,
    vkEscape = 27,
    vkSpace = 32,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkDelete = 46,
};

// Bits of the Shift argument, tested with &: 5 means Shift and Alt together.
enum : int { ssShift = 1, ssCtrl = 2, ssAlt = 4 };

// Tools whose drawing Esc, Space and Enter finish (the others are cancelled).
bool FinishesByKey(int Tool)
{
    // The zone tools are tested as a range, so this depends on the numeric order of their
    // constants; a tool numbered between the two ends is included without being named.
    return Tool == mtPolyline || Tool == mtChord || Tool == mtPolygon || Tool == mtOrtho ||
           Tool == mtMiddleLine || (Tool >= mtZoneLep && Tool <= mtZoneVodoohr) || Tool == mtZoneOther;
}

// Tools whose drawing ends when Delete has taken its last vertex.
bool CancelsWhenEmpty(int Tool)
{
    // The same tools as in FinishesByKey except mtMiddleLine, whose drawing goes on with no
    // vertices left.
    return Tool == mtPolyline || Tool == mtChord || Tool == mtPolygon || Tool == mtOrtho ||
           (Tool >= mtZoneLep && Tool <= mtZoneVodoohr) || Tool == mtZoneOther;
}

// The tool a hot key chooses, 0 for other keys.
int HotKeyTool(int Key)
{
    // Virtual-key codes of letters equal their capital ASCII codes, so plain character constants
    // work whatever the keyboard layout or case.
    switch (Key) {
    case 'H':
        return mtPan;
    case 'Z':
        return mtZoomIn;
    case 'V':
        return mtSelectPoint;
    case 'I':
        return mtInfo;
    case 'N':
        return mtSign;
    case 'M':
        return mtSelectRect;
    case 'L':
        return mtRuler;
    case 'O':
        return mtRotateText;
    default:
        return 0;
    }
}
} // namespace

// Must run once per window: Qt keeps repeated connections, and a second call would make each
// handler run twice per event.
void TFormMainMap::ConnectMapEvents()
{
    connect(Map1, &engine::MapView::MouseDown, this, &TFormMainMap::Map1MouseDown);
    connect(Map1, &engine::MapView::MouseUp, this, &TFormMainMap::Map1MouseUp);
    connect(Map1, &engine::MapView::MouseMove, this, &TFormMainMap::Map1MouseMove);
    connect(Map1, &engine::MapView::DblClick, this, &TFormMainMap::Map1DblClick);
    connect(Map1, &engine::MapView::KeyDown, this, &TFormMainMap::Map1KeyDown);
    connect(Map1, &engine::MapView::MouseWheel, this, &TFormMainMap::Map1MouseWheel);
    connect(Map1, &engine::MapView::ToolUsed, this, &TFormMainMap::Map1ToolUsed);
    connect(Map1, &engine::MapView::PolyToolUsed, this, &TFormMainMap::Map1PolyToolUsed);
    connect(TimerSelectionWaiting, &QTimer::timeout, this, &TFormMainMap::TimerSelectionWaitingTimer);
    connect(TimerMouseDownWaiting, &QTimer::timeout, this, &TFormMainMap::TimerMouseDownWaitingTimer);
    connect(TimerThemeDlg, &QTimer::timeout, this, &TFormMainMap::TimerThemeDlgTimer);
    connect(TimerLabelDlg, &QTimer::timeout, this, &TFormMainMap::TimerLabelDlgTimer);
    connect(TimerSelectLayer, &QTimer::timeout, this, &TFormMainMap::TimerSelectLayerTimer);
}

// Records the position first, then sends events and starts waits, since the later steps read the
// stored point and not the arguments.
void TFormMainMap::Map1MouseDown(int Button, int Shift, double X, double Y)
{
    if (FBusy)
        return;
    // Map1ToolUsed ignores tool uses until this is set.
    FMouseDown = true;
    // A press on a window behind the active one makes it the active one.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = frame->mdiArea(); area && area->activeSubWindow() != frame)
            area->setActiveSubWindow(frame);
    }
    const engine::Point at = Map().ScreenToMap(QPointF(X, Y));
    // The press is where the cursor is, also when no move came before it (a touch, a tablet):
    // the second step of a click wait reads its point from here.
    FClickX = float(X);
    FClickY = float(Y);
    FCursorX = TruncCoord(at.X);
    FCursorY = TruncCoord(at.Y);
    const bool left = Button == 1;
    const int tool = CurrentMapTool;
    // Alt with the left button is a request to choose a layer. Clearing the flag makes
    // Map1ToolUsed skip this press, and Map1MouseUp starts the layer timer instead. While an
    // operation waits for a click or a selection, Alt has no such effect.
    if (left && (Shift & ssAlt) && (tool == mtSelectPoint || tool == mtInfo) && !FWaitClick &&
        !FWaitSelection)
        FMouseDown = false;
    if (left && IsObjectTool(tool)) {
        FLastPointX = TruncCoord(at.X);
        FLastPointY = TruncCoord(at.Y);
        SendObjectEvent(oeButtonDown);
    }
    // Operation 52 takes a direction from the mouse while it waits: presses are step 55 here,
    // moves are step 54 in Map1MouseMove.
    if (WaitsForSelection(52) && AdjoinBorderUseDirection)
        CreateAdjoiner(55);
    // The next step runs from the timer, after this handler has returned to the view.
    if (FWaitClick)
        TimerMouseDownWaiting->start();
}

void TFormMainMap::Map1MouseUp(int Button, int Shift, double /*X*/, double /*Y*/)
{
    if (FBusy)
        return;
    const int tool = CurrentMapTool;
    // The same condition as in Map1MouseDown; the two must change together, or a press would be
    // both a tool use and a layer request, or neither.
    if (Button == 1 && (Shift & ssAlt) && (tool == mtSelectPoint || tool == mtInfo) && !FWaitClick &&
        !FWaitSelection)
        TimerSelectLayer->start();
}

void TFormMainMap::Map1MouseMove(int /*Shift*/, double X, double Y)
{
    if (FBusy)
        return;
    FClickX = float(X);
    FClickY = float(Y);
    const engine::Point at = Map().ScreenToMap(QPointF(X, Y));
    FCursorX = TruncCoord(at.X);
    FCursorY = TruncCoord(at.Y);

    // The add-node hint beside the pointer, hidden where it would leave the map.
    if (DefaultFeatureEditMode == 64 && CurrentMapTool == mtSelectPoint) {
        // "+ " and the bullet of the Cyrillic code page (0x95).
        LabelSnapAddNode->setText(QStringLiteral("+ ") + QChar(0x2022));
        // The size must follow the new text before width and height are used below.
        LabelSnapAddNode->adjustSize();
        const int scrollWidth = ScrollBarVer ? ScrollBarVer->width() : 0;
        const int scrollHeight = ScrollBarHor ? ScrollBarHor->height() : 0;
        // With a map 800 wide, a scroll bar of 17 and a label of 20, the hint shows up to X = 760,
        // where the sum is exactly 800, and hides from 761.
        if (X + LabelSnapAddNode->width() + scrollWidth + 3 > Map1->width() ||
            Y + LabelSnapAddNode->height() + scrollHeight + 3 > Map1->height()) {
            LabelSnapAddNode->hide();
        } else {
            LabelSnapAddNode->move(int(X) + 10, int(Y) + 10);
            LabelSnapAddNode->show();
        }
    } else {
        LabelSnapAddNode->hide();
    }

    // Moves are reported only during a drawing; at other times just the stored cursor changes.
    if (FDrawing)
        SendObjectEvent(oeMouseMove);
    if (WaitsForSelection(52) && AdjoinBorderUseDirection)
        CreateAdjoiner(54);
}

void TFormMainMap::Map1DblClick()
{
    if (FBusy)
        return;
    // A label under the pointer comes first, then a theme legend, and only if neither took the
    // click are the object's properties shown.
    if (Map1->CurrentTool() == mtSelectPoint) {
        bool handled = false;
        FindSelectedLabel(handled);
        if (!handled)
            HitThemeLegend(handled);
        if (!handled && MapWindowHooks().ShowFeatureProperties)
            MapWindowHooks().ShowFeatureProperties(*this, nullptr, true, true);
    }
    // Independent of the tool test above: a double click ends whatever is being drawn.
    if (FDrawing)
        SendObjectEvent(oeFinish);
}

void TFormMainMap::Map1ToolUsed(int ToolNum, double X1, double Y1, double X2, double Y2, double Distance,
                                bool /*Shift*/, bool Ctrl, bool& EnableDefault)
{
    // FMouseDown is false after an Alt press meant for choosing a layer, so that press does
    // nothing here.
    if (FBusy || !FMouseDown)
        return;
    int tool = ToolNum;
    if (Ctrl && tool == mtZoomIn)
        tool = mtZoomOut;
    else if (Ctrl && tool == mtZoomOut)
        tool = mtZoomIn;

    TMapWindowHooks& hooks = MapWindowHooks();
    if (tool == mtInfo && hooks.ShowFeatureData)
        hooks.ShowFeatureData(*this, nullptr, true, false);
    if (tool == mtZoomIn || tool == mtZoomOut) {
        // The window's own view change replaces the view's (Ctrl swaps the direction, the zoom
        // lock holds).
        EnableDefault = false;
        TViewChangeRequest change;
        change.ZoomIn = tool == mtZoomIn;
        change.ZoomOut = tool == mtZoomOut;
        // No distance means a plain click, which zooms about that point; a drag zooms by the
        // rectangle between its two corners.
        if (Distance == 0) {
            change.UseCenter = true;
            change.CenterX = X1;
            change.CenterY = Y1;
        } else {
            change.UseRect = true;
            change.X1 = X1;
            change.Y1 = Y1;
            change.X2 = X2;
            change.Y2 = Y2;
        }
        ChangeView(change);
    }

    // The start of the drag replaces the last stored vertex and its end becomes the new last
    // point: from (10, 20) to (30, 40), FPoints ends with (10, 20) and FLastPoint holds (30, 40).
    // Both are set before the event goes out.
    if (IsObjectTool(CurrentMapTool) && FDrawing) {
        if (!FPoints.isEmpty()) {
            FPoints.last().X = TruncCoord(X1);
            FPoints.last().Y = TruncCoord(Y1);
        }
        FLastPointX = TruncCoord(X2);
        FLastPointY = TruncCoord(Y2);
        SendObjectEvent(oeToolUsed);
    }
}

void TFormMainMap::Map1PolyToolUsed(int ToolNum, int Flags, const engine::PointList& Points, bool /*Shift*/,
                                    bool /*Ctrl*/, bool& /*EnableDefault*/)
{
    if (FBusy)
        return;
    const auto copyPoints = [this, &Points]() {
        // Every point in order, none dropped or rounded.
        PointsToArray(engine::Points(Points), FRulerPoints, false, false, false);
    };
    // Points are copied before the message, so FRulerPoints is current when it is sent. Flag 2
    // sends the same code as flag 1 but keeps the points copied earlier.
    if (ToolNum == mtRuler) {
        switch (Flags) {
        case 0:
            copyPoints();
            SendToMain(WM_MAP_RULER, 1);
            break;
        case 1:
            copyPoints();
            SendToMain(WM_MAP_RULER, 4);
            break;
        case 2:
            SendToMain(WM_MAP_RULER, 4);
            break;
        case 3:
            copyPoints();
            SendToMain(WM_MAP_RULER, 2);
            break;
        default:
            break;
        }
    } else if ((ToolNum == mtMoveGoogle || ToolNum == mtMovePublic) && Flags == 3) {
        SendObjectEvent(oeToolUsed);
    }
}

void TFormMainMap::Map1MouseWheel(int /*Flags*/, int Delta, double /*X*/, double /*Y*/, bool& EnableDefault)
{
    if (FBusy)
        return;
    // Set before the zero test, so the view never zooms by itself on a wheel event handled here.
    EnableDefault = false;
    if (Delta == 0)
        return;
    TViewChangeRequest change;
    // Only the sign counts: a Delta of 120 and one of 480 both make a single request.
    change.ZoomIn = Delta > 0;
    change.ZoomOut = Delta < 0;
    ChangeView(change);
}

// The blocks below aren't exclusive, so one key can act in several. Ctrl+V outside a drawing first
// gives clipboard command 2 and then, as the hot key V, chooses mtSelectPoint.
void TFormMainMap::Map1KeyDown(int& Key, int Shift)
{
    if (FBusy)
        return;
    const int tool = CurrentMapTool;

    if (!FDrawing) {
        if (Key == vkDelete) {
            const QString editable = GetEditableLayerName();
            // Delete needs both an editable layer and a selection. If the selection lies in
            // another layer, deleteEditableSelection finds nothing to remove.
            if (!IsNoLayer(editable) && !IsNoLayer(GetSelectedLayerName())) {
                TMapXLayer* record = FindLayerByName(FLayers, editable);
                // Sent ahead of the deletion, while the objects are still in the layer.
                SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(record)));
                deleteEditableSelection(record);
            }
            // A selected label is cleared even when no layer is editable.
            ClearLabelSelection();
        } else if ((Shift & ssCtrl) && (Key == 'X' || Key == 'C' || Key == 'V')) {
            ClipboardCommandShown(Key == 'X' ? 0 : Key == 'C' ? 1 : 2);
        }
    } else {
        if (Key == vkEscape || Key == vkSpace || Key == vkReturn) {
            SendObjectEvent(FinishesByKey(tool) ? oeFinish : oeCancel);
        } else if (Key == vkDelete) {
            SendObjectEvent(oeDropVertex);
            // A move event follows the dropped vertex, as if the pointer had moved, although it
            // stands still.
            SendObjectEvent(oeMouseMove);
            // Checked after the drop: Delete on a polygon with one vertex leaves FPoints empty and
            // so cancels the drawing.
            if (CancelsWhenEmpty(tool) && FPoints.isEmpty())
                SendObjectEvent(oeCancel);
        }
    }

    // Hot keys choose a tool whatever modifier is held; while an object is being drawn they are
    // ignored, since the tool change would drop the drawing.
    if (const int hot = HotKeyTool(Key); hot != 0 && !FDrawing) {
        // The tool is set before the message that announces it.
        CurrentMapTool = hot;
        SendToMain(WM_MAIN_TOOL_CHANGED, 0);
    } else if (Key == 'P') {
        // Works during a drawing as well; SnapToNode itself decides whether the present tool or
        // wait has a use for a node.
        SnapToNode();
    }

    // Directions are 1 right, 2 left, 3 up, 4 down.
    if (Shift & ssAlt) {
        switch (Key) {
        case vkRight:
            NudgeSelection(1);
            break;
        case vkLeft:
            NudgeSelection(2);
            break;
        case vkUp:
            NudgeSelection(3);
            break;
        case vkDown:
            NudgeSelection(4);
            break;
        default:
            break;
        }
    }
}

void TFormMainMap::deleteEditableSelection(TMapXLayer* Record)
{
    // The view leaves deleting objects to the program: the selected objects of the editable layer go.
    if (!Record || !Record->Layer || Record->Layer->Selection().Count() == 0)
        return;
    try {
        TMapUpdateGuard bracket(*this);
        // Works on a copy, since deleting could shrink the live selection and shift the indexes
        // still to come.
        const engine::Features selected = Record->Layer->Selection().Clone();
        for (int i = 1; i <= selected.Count(); ++i)
            Record->Layer->DeleteFeature(selected.Item(i));
        Record->Layer->Selection().ClearSelection();
        bracket.Finish();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Удаление объекта\""), QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, because some objects may already be gone by then.
    UpdateSelectionInfo(false);
}

void TFormMainMap::TimerSelectionWaitingTimer()
{
    // Stopped first, so the timer fires once per start; a confirmation opened by the next step
    // would otherwise let it tick again.
    TimerSelectionWaiting->stop();
    ContinueAfterSelection();
}

void TFormMainMap::TimerMouseDownWaitingTimer()
{
    TimerMouseDownWaiting->stop();
    ContinueAfterClick();
}

bool TFormMainMap::WaitsForSelection(int OpCode) const
{
    return FWaitSelection && FPendingOp == OpCode;
}

// Each waiting operation goes on with its code plus one: 22 to 23, 35 to 36, 52 to 53, 72 to 73.
// Nothing happens if the wait has ended, the tool has changed or nothing is selected.
void TFormMainMap::ContinueAfterSelection()
{
    if (!FWaitSelection || CurrentMapTool != mtSelectPoint || IsNoLayer(GetSelectedLayerName()))
        return;
    // Cancel only skips the step; FWaitSelection and FPendingOp stay as they were.
    const auto confirmed = []() {
        return AskConfirmation(QStringLiteral("Использовать выделенный объект?"), mbOKCancel) != mrCancel;
    };
    switch (FPendingOp) {
    case 22:
        RunGisOperation(23);
        break;
    case 35:
        if (confirmed())
            RunConstruction(36);
        break;
    case 52:
        CreateAdjoiner(53);
        break;
    case 72:
        if (confirmed())
            RunGisOperation(73);
        break;
    default:
        break;
    }
}

void TFormMainMap::ContinueAfterClick()
{
    // The tool is checked again because the user may have chosen another between the press and the
    // timer.
    if (!FWaitClick || CurrentMapTool != mtClickWait)
        return;
    switch (FPendingOp) {
    case 13:
        RunGisOperation(14);
        break;
    case 20:
        RunGisOperation(21);
        break;
    case 39:
        RunConstruction(40);
        break;
    case 42:
        RunConstruction(43);
        break;
    // Both starting codes lead to the same second step, 60.
    case 58:
    case 59:
        DesignPlotByArea(60);
        break;
    default:
        break;
    }
}

namespace {
// Runs an installed routine; a failure it did not report itself is shown, not passed into the
// view's event handling.
void RunHook(const std::function<void(TFormMainMap&, int)>& Hook, TFormMainMap& Window, int Code)
{
    // Calling an empty std::function would throw, so a routine that isn't installed counts as
    // nothing to do.
    if (!Hook)
        return;
    try {
        Hook(Window, Code);
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromUtf8(e.what()));
    }
}
} // namespace

void TFormMainMap::RunGisOperation(int Code)
{
    RunHook(MapWindowHooks().RunGisOperation, *this, Code);
}

void TFormMainMap::RunConstruction(int Code)
{
    RunHook(MapWindowHooks().RunConstruction, *this, Code);
}

void TFormMainMap::CreateAdjoiner(int Code)
{
    RunHook(MapWindowHooks().CreateAdjoiner, *this, Code);
}

void TFormMainMap::DesignPlotByArea(int Code)
{
    RunHook(MapWindowHooks().DesignPlotByArea, *this, Code);
}

// Kept apart from RunHook because its routine takes a run description instead of a step code;
// failures are shown in the same way.
void TFormMainMap::ImportPickets(const TPicketImportRun& Run)
{
    const auto& import = MapWindowHooks().ImportPickets;
    if (!import)
        return;
    try {
        import(*this, Run);
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromUtf8(e.what()));
    }
}

// Without an installed routine the answer is false and Feature is left untouched. Exceptions
// aren't caught here, so callers must be ready for them.
bool TFormMainMap::BuildMouseConstruction(int Tool, bool Preview, engine::Feature& Feature)
{
    return MapWindowHooks().BuildMouseConstruction &&
           MapWindowHooks().BuildMouseConstruction(*this, Tool, Preview, Feature);
}
