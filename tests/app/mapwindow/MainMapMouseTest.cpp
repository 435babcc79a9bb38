// The map window's mouse, key and tool handlers: hot keys, keys while drawing, the zoom and info
// tools, the ruler, the add-node hint and the second steps of waiting operations.
#include "app/MainMapDrawUtil.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "core/geometry/CoordRounding.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

using namespace drawtest;

namespace {

// Takes one string per hook call, the kind of operation and its code, such as "gis 14", so a test
// can compare kind, code and order in one go.
struct HookLog {
    QStringList Calls;
};

// Points the shared window hooks at Log. The lambdas keep a reference to it, so Log has to live as
// long as a hook may still be called.
void RecordOperations(HookLog& Log)
{
    TMapWindowHooks& h = MapWindowHooks();
    h.RunGisOperation =
        OnMapForm([&Log](TFormMainMap&, int Code) { Log.Calls << QStringLiteral("gis %1").arg(Code); });
    h.RunConstruction = OnMapForm(
        [&Log](TFormMainMap&, int Code) { Log.Calls << QStringLiteral("construction %1").arg(Code); });
    h.CreateAdjoiner =
        OnMapForm([&Log](TFormMainMap&, int Code) { Log.Calls << QStringLiteral("adjoiner %1").arg(Code); });
    h.DesignPlotByArea =
        OnMapForm([&Log](TFormMainMap&, int Code) { Log.Calls << QStringLiteral("design %1").arg(Code); });
    // The feature is logged as given or not, followed by the two flags. "data 0 1 0" therefore
    // means no feature, taken at the cursor, not from the selection.
    h.ShowFeatureData =
        OnMapForm([&Log](TFormMainMap&, const engine::Feature* F, bool AtCursor, bool FromSelection) {
            Log.Calls << QStringLiteral("data %1 %2 %3").arg(F != nullptr).arg(AtCursor).arg(FromSelection);
        });
    h.ShowFeatureProperties = OnMapForm([&Log](TFormMainMap&, const engine::Feature* F, bool AtCursor,
                                               bool FromSelection) {
        Log.Calls << QStringLiteral("properties %1 %2 %3").arg(F != nullptr).arg(AtCursor).arg(FromSelection);
    });
}

// Puts the one object of the table into its selection and lets the window read the selection.
void SelectTheObject(DrawWindow& D)
{
    // The selection is changed in the engine directly, not by a click, so the window has to be
    // told to read it again through UpdateSelectionInfo.
    engine::Layer& layer = *D.Record->Layer;
    layer.Selection().Replace(layer.AllFeatures());
    D.W->UpdateSelectionInfo(true);
}

} // namespace

TEST(MainMapMouse, HotKeysChooseToolsAndAreIgnoredWhileDrawing)
{
    const std::vector<std::pair<Qt::Key, int>> keys{
        {Qt::Key_H, mtPan},  {Qt::Key_Z, mtZoomIn},     {Qt::Key_V, mtSelectPoint}, {Qt::Key_I, mtInfo},
        {Qt::Key_N, mtSign}, {Qt::Key_M, mtSelectRect}, {Qt::Key_L, mtRuler},       {Qt::Key_O, mtRotateText},
    };
    DrawWindow d;
    for (const auto& [key, tool] : keys) {
        // The polygon tool is no target of the table, so starting from it makes each key cause a
        // real change of tool.
        d.UseTool(mtPolygon);
        // The log is emptied after UseTool so that the single message expected below can come from
        // the key alone.
        d.Main.Log.clear();
        d.Key(key);
        EXPECT_EQ(CurrentMapTool, tool) << key;
        const auto changed = d.Main.Of(WM_MAIN_TOOL_CHANGED);
        ASSERT_EQ(changed.size(), 1) << key;
        EXPECT_EQ(changed[0].WParam, MessageParam(d.W.get()));
        EXPECT_EQ(changed[0].LParam, 0);
    }
    // While a polygon is drawn the keys change nothing and the drawing goes on.
    d.UseTool(mtPolygon);
    // One click is enough to be in the middle of a drawing: it sets FDrawing and leaves one vertex
    // in FPoints.
    d.Click(100, 100);
    ASSERT_TRUE(d.W->FDrawing);
    d.Main.Log.clear();
    for (const auto& [key, tool] : keys) {
        d.Key(key);
        EXPECT_EQ(CurrentMapTool, mtPolygon) << key;
    }
    EXPECT_EQ(d.Main.Count(WM_MAIN_TOOL_CHANGED), 0);
    EXPECT_TRUE(d.W->FDrawing);
    EXPECT_EQ(d.W->FPoints.size(), 1);
    // Other letters are no hot keys.
    d.W->CancelObjectProcess();
    // The drawing was cancelled first; otherwise the key would be ignored for the drawing's sake
    // and the check would say nothing about the letter.
    d.Key(Qt::Key_Q);
    EXPECT_EQ(CurrentMapTool, mtPolygon);
}

// The same key has two meanings. A polygon is built from clicks, so its three vertices are kept as
// an object, while a rectangle still being dragged is dropped.
TEST(MainMapMouse, EscStoresAPolygonAndCancelsARectangleDrag)
{
    DrawWindow d;
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Click(120, 130);
    d.Key(Qt::Key_Escape);
    EXPECT_FALSE(d.W->FDrawing);
    ASSERT_EQ(d.Stored(), 1);
    // GDAL reads the table from disk, so this shows that the object has reached the files and not
    // just the engine's memory. The assertion guards the index on the next line.
    ASSERT_EQ(ReadWithGdal(d.TablePath).size(), 1u);
    EXPECT_EQ(ReadWithGdal(d.TablePath)[0].Type, wkbPolygon);

    d.UseTool(mtRect);
    Press(d.W->Map1, d.Pixel(50, 50));
    // The move with the button held turns the press into a drag; the window is drawing from here
    // on, before any release.
    MoveTo(d.W->Map1, d.Pixel(60, 60), Qt::LeftButton);
    ASSERT_TRUE(d.W->FDrawing);
    d.Key(Qt::Key_Escape);
    EXPECT_FALSE(d.W->FDrawing);
    // The button is still down when Esc is pressed, so a release follows. It must neither store
    // the cancelled rectangle nor start a new drawing.
    Release(d.W->Map1, d.Pixel(70, 70));
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Stored(), 1);
    EXPECT_EQ(d.Previews(), 0);
}

TEST(MainMapMouse, DoubleClickFinishesThePolygonAtItsLastVertex)
{
    DrawWindow d;
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    // The double click supplies the third corner itself and ends the drawing. Its place must count
    // once: with a doubled vertex the closed ring would have five points, not four.
    DoubleClick(d.W->Map1, d.Pixel(120, 130));
    EXPECT_FALSE(d.W->FDrawing);
    ASSERT_EQ(d.Stored(), 1);
    const engine::PointList ring = d.Record->Layer->AllFeatures().Item(1).Parts().Item(1).List();
    ASSERT_EQ(ring.size(), 4); // three corners, closed
    // The list counts from 0, so index 2 is the third corner, whereas Item above counts from 1.
    // The tolerance allows for the click being rounded to a whole pixel.
    EXPECT_NEAR(ring[2].Y, 130, 0.2);
}

// Delete during a drawing drops the last vertex. When that was the only one, a polyline is
// cancelled together with its preview, but the middle line keeps drawing with an empty list.
TEST(MainMapMouse, DeleteWhileDrawingDropsVerticesAndCancelsAnEmptyPolyline)
{
    DrawWindow d;
    d.UseTool(mtPolyline);
    d.Click(100, 100);
    d.Key(Qt::Key_Delete);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(d.Previews(), 0);
    // The middle line stays open without a vertex.
    d.UseTool(mtMiddleLine);
    d.Click(100, 100);
    d.Key(Qt::Key_Delete);
    EXPECT_TRUE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Stored(), 0);
}

TEST(MainMapMouse, SpaceAndEnterFinishOrCancelByTool)
{
    // Tool, key, whether an object is stored.
    struct Case {
        int Tool;
        Qt::Key Key;
        bool Stored;
    };
    for (const Case& c : {Case{mtPolyline, Qt::Key_Space, true}, Case{mtChord, Qt::Key_Return, true},
                          Case{mtPolygon, Qt::Key_Enter, true}, Case{mtMiddleLine, Qt::Key_Space, true}}) {
        // A new window for each case gives an empty table, so the stored count is the result of
        // this tool and key alone.
        DrawWindow d;
        d.UseTool(c.Tool);
        d.Click(100, 100);
        d.Click(120, 110);
        d.Click(140, 100);
        d.Click(150, 120);
        d.Key(c.Key);
        EXPECT_FALSE(d.W->FDrawing) << c.Tool;
        EXPECT_EQ(d.Stored(), c.Stored ? 1 : 0) << c.Tool;
    }
}

TEST(MainMapMouse, ZoomToolsAndTheWheelChangeTheViewThroughTheWindow)
{
    DrawWindow d;
    engine::Map& map = d.W->Map();
    // Zoom is the width of the map shown, so a larger number means zoomed out: the Ctrl click
    // doubles it and the plain click halves it back to this value.
    const double zoom = map.Zoom();
    d.UseTool(mtZoomIn);
    // A click with Ctrl held zooms out around the click.
    d.Click(120, 140, Qt::ControlModifier);
    EXPECT_NEAR(map.Zoom(), zoom * 2, 1e-6);
    EXPECT_NEAR(map.CenterX(), 120, 0.2);
    EXPECT_NEAR(map.CenterY(), 140, 0.2);
    // Without Ctrl it zooms in.
    d.Click(130, 150);
    EXPECT_NEAR(map.Zoom(), zoom, 1e-6);
    EXPECT_NEAR(map.CenterX(), 130, 0.2);
    EXPECT_NEAR(map.CenterY(), 150, 0.2);

    // A drag with the zoom-out tool zooms out about the middle of the rectangle.
    d.UseTool(mtZoomOut);
    Press(d.W->Map1, d.Pixel(100, 100));
    MoveTo(d.W->Map1, d.Pixel(120, 120), Qt::LeftButton);
    // The corners are (100, 100) and (140, 130), so the middle is (120, 115). The zoom doubles as
    // with a click.
    Release(d.W->Map1, d.Pixel(140, 130));
    EXPECT_NEAR(map.Zoom(), zoom * 2, 1e-6);
    EXPECT_NEAR(map.CenterX(), 120, 0.3);
    EXPECT_NEAR(map.CenterY(), 115, 0.3);

    // The wheel zooms keeping the centre; the view's own wheel zoom is not used.
    bool enable = true;
    // A delta of 120 is one notch forward and halves the zoom, from twice the starting value back
    // to it. The position (10, 10) must not pull the centre, and enable comes back false so that
    // the view does not zoom a second time.
    d.W->Map1MouseWheel(0, 120, 10, 10, enable);
    EXPECT_FALSE(enable);
    EXPECT_NEAR(map.Zoom(), zoom, 1e-6);
    EXPECT_NEAR(map.CenterX(), 120, 0.3);
    enable = true;
    // A delta of 0 changes no zoom, yet the event still counts as handled.
    d.W->Map1MouseWheel(0, 0, 10, 10, enable);
    EXPECT_FALSE(enable);
    EXPECT_NEAR(map.Zoom(), zoom, 1e-6);
}

TEST(MainMapMouse, InfoToolAltClickOpensTheChooserInsteadOfTheData)
{
    DrawWindow d;
    HookLog log;
    RecordOperations(log);
    d.UseTool(mtInfo);
    d.Click(100, 100);
    // The table is empty, so the data hook is called at the cursor without a feature.
    EXPECT_EQ(log.Calls, QStringList{QStringLiteral("data 0 1 0")});
    EXPECT_FALSE(d.W->TimerSelectLayer->isActive());
    log.Calls.clear();
    d.Click(100, 100, Qt::AltModifier);
    EXPECT_TRUE(log.Calls.isEmpty());
    EXPECT_TRUE(d.W->TimerSelectLayer->isActive());
    // Stopped by hand so that the chooser cannot open during the rest of the test.
    d.W->TimerSelectLayer->stop();
    // While an operation waits for a click, Alt does not open the chooser.
    d.W->FWaitClick = true;
    d.Click(100, 100, Qt::AltModifier);
    EXPECT_FALSE(d.W->TimerSelectLayer->isActive());
    EXPECT_EQ(log.Calls, QStringList{QStringLiteral("data 0 1 0")});
    d.W->FWaitClick = false;
    // The wait flag is cleared and its timer stopped, so that no second step fires after the
    // checks.
    d.W->TimerMouseDownWaiting->stop();
}

TEST(MainMapMouse, RulerReportsItsPointsToTheMainWindow)
{
    DrawWindow d;
    d.UseTool(mtRuler);
    d.Click(100, 100);
    d.Click(110, 100);
    ASSERT_EQ(d.W->FRulerPoints.size(), 2);
    EXPECT_NEAR(d.W->FRulerPoints[1].X, 110, 0.2);
    d.Key(Qt::Key_Escape); // the view ends the ruler with flag 3
    QList<qintptr> codes;
    for (const auto& m : d.Main.Of(WM_MAP_RULER)) {
        codes << m.LParam;
        EXPECT_EQ(m.WParam, MessageParam(d.W.get()));
    }
    // Two clicks and Esc give three messages, in the order 1, 4, 2. The last one is 2, so the
    // view's flag 3 is not passed on as it stands.
    EXPECT_EQ(codes, (QList<qintptr>{1, 4, 2}));
    EXPECT_FALSE(d.W->FDrawing);
}

TEST(MainMapMouse, KeysOutsideADrawing)
{
    DrawWindow d;
    HookLog log;
    RecordOperations(log);
    d.UseTool(mtSelectPoint);
    // Ctrl+V (the clipboard's own tests show what it pastes), being the letter V, also chooses the
    // select tool.
    d.Key(Qt::Key_V, Qt::ControlModifier);
    // The log is not emptied after UseTool, so the count covers both steps, which together send a
    // single message.
    EXPECT_EQ(d.Main.Count(WM_MAIN_TOOL_CHANGED), 1);
}

TEST(MainMapMouse, DeleteRemovesTheSelectedObjectsOfTheEditableLayer)
{
    DrawWindow d;
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Click(120, 130);
    d.Key(Qt::Key_Return);
    ASSERT_EQ(d.Stored(), 1);
    // The tool is changed before Delete is pressed, because during a drawing the key would drop a
    // vertex instead of removing objects.
    d.UseTool(mtSelectPoint);
    SelectTheObject(d);
    // Makes sure the window knows of the selection; otherwise Delete would have nothing to act on
    // and the checks below would fail for another reason.
    ASSERT_EQ(d.W->GetSelectedLayerName(), TableName);
    d.Main.Log.clear();
    d.Key(Qt::Key_Delete);
    const auto deleted = d.Main.Of(WM_FEATURES_DELETED);
    ASSERT_EQ(deleted.size(), 1);
    // The message names the layer record whose objects went, not the window.
    EXPECT_EQ(deleted[0].LParam, static_cast<qintptr>(MessageParam(d.Record)));
    EXPECT_EQ(d.Stored(), 0);
    EXPECT_TRUE(ReadWithGdal(d.TablePath).empty());
    // The selected layer's name falls back to the text for none, so the window does not go on
    // naming a layer whose selected object is gone.
    EXPECT_EQ(d.W->GetSelectedLayerName(), QStringLiteral("(нет)"));
}

TEST(MainMapMouse, AddNodeHintFollowsTheCursorAwayFromTheEdges)
{
    DrawWindow d;
    d.UseTool(mtSelectPoint);
    // With this edit mode the hint shows while the mouse moves; with mode 2, set further down, it
    // stays hidden at the very same place.
    DefaultFeatureEditMode = 64;
    MoveTo(d.W->Map1, QPoint(50, 60));
    ASSERT_TRUE(d.W->LabelSnapAddNode->isVisible());
    EXPECT_EQ(d.W->LabelSnapAddNode->text(), QStringLiteral("+ •"));
    // The label stands ten pixels right of and below the cursor: (50, 60) gives (60, 70). Five
    // pixels from the right or the bottom edge it is hidden.
    EXPECT_EQ(d.W->LabelSnapAddNode->pos(), QPoint(60, 70));
    MoveTo(d.W->Map1, QPoint(d.W->Map1->width() - 5, 60));
    EXPECT_FALSE(d.W->LabelSnapAddNode->isVisible());
    MoveTo(d.W->Map1, QPoint(50, d.W->Map1->height() - 5));
    EXPECT_FALSE(d.W->LabelSnapAddNode->isVisible());
    MoveTo(d.W->Map1, QPoint(50, 60));
    EXPECT_TRUE(d.W->LabelSnapAddNode->isVisible());
    DefaultFeatureEditMode = 2;
    MoveTo(d.W->Map1, QPoint(50, 60));
    EXPECT_FALSE(d.W->LabelSnapAddNode->isVisible());
    // The cursor position is kept in map coordinates, cut to four decimals.
    const engine::Point at = d.W->Map().ScreenToMap(QPointF(50, 60));
    EXPECT_EQ(d.W->FCursorX, TruncCoord(at.X));
    // FClickY holds the pixel row, unlike FCursorX, which holds map coordinates. It is set by a
    // move too, since this test never presses a button.
    EXPECT_EQ(d.W->FClickY, 60.0f);
}

TEST(MainMapMouse, SecondStepAfterASelectionAsksAndWaitsOnCancel)
{
    DrawWindow d;
    HookLog log;
    RecordOperations(log);
    d.UseTool(mtPolygon);
    d.Click(100, 100);
    d.Click(120, 100);
    d.Click(120, 130);
    d.Key(Qt::Key_Return);
    d.UseTool(mtSelectPoint);
    SelectTheObject(d);

    d.W->FPendingOp = 35;
    d.W->FWaitSelection = true;
    d.Messages.Answer(platform::MessageButton::Cancel);
    // The timer's handler is called directly, so the question comes up without waiting for the
    // timer.
    d.W->TimerSelectionWaitingTimer();
    const auto asked = d.Messages.OfKind(platform::MessageKind::Question);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Text, QStringLiteral("Использовать выделенный объект?"));
    EXPECT_TRUE(log.Calls.isEmpty());
    // Cancel runs nothing and keeps both the wait and the pending operation, which is why a second
    // call with Ok can go on from 35 to step 36.
    EXPECT_TRUE(d.W->FWaitSelection); // still waiting
    d.Messages.Answer(platform::MessageButton::Ok);
    d.W->TimerSelectionWaitingTimer();
    EXPECT_EQ(log.Calls, QStringList{QStringLiteral("construction 36")});

    // Without a selection, or with another tool, nothing runs.
    log.Calls.clear();
    // Three attempts follow and one may run: the first has the pan tool, the second has the right
    // tool and a selection, the third has lost its selection. Hence a single "gis 23".
    d.W->FPendingOp = 22;
    d.UseTool(mtPan);
    d.W->ContinueAfterSelection();
    d.UseTool(mtSelectPoint);
    d.W->ContinueAfterSelection();
    d.Record->Layer->Selection().ClearSelection();
    d.W->UpdateSelectionInfo(true);
    d.W->ContinueAfterSelection();
    EXPECT_EQ(log.Calls, QStringList{QStringLiteral("gis 23")});

    // The selection change starts the one-shot timer; the second step runs from it.
    log.Calls.clear();
    SelectTheObject(d);
    d.W->FPendingOp = 52;
    // The timer is started by hand and the event loop runs until it has fired once. Operation 52
    // belongs to the adjoiner hook and goes on as 53.
    d.W->TimerSelectionWaiting->start();
    ASSERT_TRUE(WaitUntil([&d]() { return !d.W->TimerSelectionWaiting->isActive(); }));
    EXPECT_EQ(log.Calls, QStringList{QStringLiteral("adjoiner 53")});
    d.W->FWaitSelection = false;
}

TEST(MainMapMouse, SecondStepAfterAClickRunsFromTheTimer)
{
    DrawWindow d;
    HookLog log;
    RecordOperations(log);
    d.UseTool(mtClickWait);
    // Pending operation, second step.
    const std::vector<std::pair<int, QString>> steps{
        {13, "gis 14"},
        {20, "gis 21"},
        {39, "construction 40"},
        {42, "construction 43"},
        {58, "design 60"},
        {59, "design 60"},
        {77, ""},
    };
    // The second step is usually the next number, as 13 leads to 14, but 58 and 59 both lead to
    // 60. Operation 77 has none: its timer runs like the others and no hook is called.
    for (const auto& [op, expected] : steps) {
        log.Calls.clear();
        d.W->FPendingOp = op;
        d.W->FWaitClick = true;
        // A press with no move before it: the step still finds the pressed point.
        d.Click(100 + op, 100);
        // The expected point is worked out from the pixel, not from 100 + op, because the click
        // falls on a whole pixel. With x differing from case to case, a cursor left from the
        // previous click would be noticed.
        const engine::Point at = d.W->Map().ScreenToMap(QPointF(d.Pixel(100 + op, 100)));
        EXPECT_EQ(d.W->FCursorX, TruncCoord(at.X)) << op;
        EXPECT_EQ(d.W->FCursorY, TruncCoord(at.Y)) << op;
        ASSERT_TRUE(d.W->TimerMouseDownWaiting->isActive());
        // The step runs once the press is over, from the one-shot timer.
        ASSERT_TRUE(WaitUntil([&d]() { return !d.W->TimerMouseDownWaiting->isActive(); }));
        EXPECT_EQ(log.Calls, expected.isEmpty() ? QStringList() : QStringList{expected}) << op;
    }
    // A wait for a click does nothing with another tool.
    log.Calls.clear();
    d.W->FPendingOp = 13;
    d.UseTool(mtSelectPoint);
    // Called directly, since the point is the check of the tool: operation 13 did run above with
    // the click-wait tool.
    d.W->ContinueAfterClick();
    EXPECT_TRUE(log.Calls.isEmpty());
}

TEST(MainMapMouse, AdjoinerLeaderFollowsTheMouseWhileWaiting)
{
    DrawWindow d;
    HookLog log;
    RecordOperations(log);
    // While operation 52 waits for a selection and this flag is on, the mouse drives the adjoiner
    // hook: the move and the click add 54 and then 55. With the flag off a further move adds
    // nothing.
    AdjoinBorderUseDirection = true;
    d.UseTool(mtSelectPoint);
    d.W->FPendingOp = 52;
    d.W->FWaitSelection = true;
    d.Move(100, 100);
    d.Click(100, 100);
    EXPECT_EQ(log.Calls, (QStringList{"adjoiner 54", "adjoiner 55"}));
    AdjoinBorderUseDirection = false;
    d.Move(110, 100);
    EXPECT_EQ(log.Calls.size(), 2);
    d.W->FWaitSelection = false;
}

TEST(MainMapMouse, BusyWindowIgnoresMouseAndKeys)
{
    DrawWindow d;
    d.UseTool(mtPolygon);
    // Set by hand, as it would be during a long operation. The click must not begin a polygon and
    // H must not change to the pan tool.
    d.W->FBusy = true;
    d.Click(100, 100);
    d.Key(Qt::Key_H);
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_EQ(CurrentMapTool, mtPolygon);
    d.W->FBusy = false;
}

TEST(MainMapMouse, PressOnAWindowBehindMakesItActive)
{
    CacheScope cache;
    SettingsScope settings;
    MainStandIn main;
    CurrentMapTool = mtSelectPoint;
    QMdiArea area;
    area.resize(800, 600);
    // Putting the windows into the area hands them over to it. The area is declared after main and
    // is therefore destroyed first, taking both windows along while main still exists.
    auto* first = new TFormMainMap(&main);
    auto* second = new TFormMainMap(&main);
    QMdiSubWindow* firstFrame = area.addSubWindow(first);
    QMdiSubWindow* secondFrame = area.addSubWindow(second);
    area.show();
    firstFrame->show();
    secondFrame->show();
    area.setActiveSubWindow(secondFrame);
    // The second window has to be active to begin with, or the press would prove nothing.
    ASSERT_EQ(area.activeSubWindow(), secondFrame);
    Press(first->Map1, QPoint(20, 20));
    Release(first->Map1, QPoint(20, 20));
    EXPECT_EQ(area.activeSubWindow(), firstFrame);
    // The press does two things: it brings the window forward and is also handled by it as an
    // ordinary press.
    EXPECT_TRUE(first->FMouseDown);
}

TEST(MainMapMouse, SnapshotMoveToolsReachTheirBranchAtTheEndOfThePolyTool)
{
    DrawWindow d(0, false);
    // Records the events of the move branch; it finishes at two points as the move does.
    struct MoveBranch : TObjectProcessBranch {
        QStringList Calls;
        bool Begin(MapWindowContext&) override
        {
            // Returning true accepts the first click, so the window starts drawing.
            Calls << QStringLiteral("Begin");
            return true;
        }
        void ToolUsed(MapWindowContext& W) override
        {
            Calls << QStringLiteral("ToolUsed %1").arg(W.DrawnPoints().size());
        }
        // Moves are left out of the log, so the expected lists do not depend on how many moves a
        // click or double click brings.
        void MouseMove(MapWindowContext&, engine::Points&) override {}
        void Finish(MapWindowContext& W) override
        {
            Calls << QStringLiteral("Finish %1").arg(W.DrawnPoints().size());
            // The branch ends the drawing itself from within Finish, so FDrawing has to be false
            // right after the double click.
            MapFormOf(W).CancelObjectProcess();
        }
    };
    auto branch = std::make_shared<MoveBranch>();
    // The hook shares the branch with the test, which keeps its own pointer to read Calls.
    MapWindowHooks().SnapshotMoveBranch = branch;
    d.UseTool(mtMoveGoogle);
    d.Click(100, 100);
    EXPECT_TRUE(d.W->FDrawing);
    DoubleClick(d.W->Map1, d.Pixel(120, 110));
    // One click and the double click make the two points. No "ToolUsed" appears in between, so
    // this branch hears of the first click through Begin alone.
    EXPECT_EQ(branch->Calls, (QStringList{"Begin", "Finish 2"}));
    EXPECT_FALSE(d.W->FDrawing);
    // The view ending the poly tool by escape reports the tool's use.
    branch->Calls.clear();
    bool enable = true;
    d.W->Map1PolyToolUsed(mtMoveGoogle, 3, engine::PointList(), false, false, enable);
    d.W->Map1PolyToolUsed(mtMoveGoogle, 1, engine::PointList(), false, false, enable);
    // Of the two direct calls one reaches the branch. The count is 0 because the finished move has
    // left no vertices behind.
    EXPECT_EQ(branch->Calls, QStringList{QStringLiteral("ToolUsed 0")});
}
