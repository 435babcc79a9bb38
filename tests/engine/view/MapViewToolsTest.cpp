/*
 * Drives a map view with mouse, key and wheel events sent straight to the widget and checks what
 * comes out: selections, the view, signals, stored geometry, labels and pictures. Most tests use a
 * fixture of 200 x 200 pixels showing 100 x 100 units, turn map places into pixels with
 * MapToScreen, send a press, moves and a release, and then read the map, the layer or values
 * caught by signal handlers. Events are delivered at once, so results can be read directly, except
 * for stepwise redraws and shown windows, which need the event loop to run. Some handlers take a
 * bool by reference, and setting it to false stops the view's own action.
 */
#include "MapRenderTestUtil.h"
#include "common/TestSupport.h"

#include "engine/view/Labels.h"
#include "engine/view/MapExport.h"
#include "engine/view/MapView.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace engine;
using namespace rendertest;

namespace {

// As in Qt's own events, a move names no button but reports b as held, and a release reports none
// held. The modifiers travel with every event, since a tool may read them at the press or at the
// release.
void send(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton b = Qt::LeftButton,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : b, buttons, mods);
    QApplication::sendEvent(&w, &e);
}

// The extra move to the midpoint gives the tool a position in between, so a drag has to be
// followed over several moves and not just from start to end.
void drag(QWidget& w, QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    send(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, mods);
    send(w, QEvent::MouseMove, to, Qt::LeftButton, mods);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
}

// There is no move between press and release, so a tool that measures a drag sees a length of
// zero.
void click(QWidget& w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, mods);
}

void key(QWidget& w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A view of (0,0)-(100,100) at 2 pixels per unit.
struct Fixture {
    MapView view;
    Fixture()
    {
        // A hidden widget hears of its size only when shown: the map is sized as the window would.
        view.resize(200, 200);
        view.Map().SetSize(200, 200);
        view.Map().ZoomTo(100, 50, 50);
    }
    Map& map() { return view.Map(); }
};

// Holds the arguments of ToolUsed. The handlers fill it by position, so the order of the fields
// must stay that of the signal's arguments.
struct ToolCall {
    int tool;
    double x1, y1, x2, y2, distance;
    bool shift, ctrl;
};

} // namespace

TEST(MapViewTools, RectangleSelectionSelectsExactlyTheObjectsWhoseCentreIsInside)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("parcels"));
    // A 5 x 5 grid of 10-unit squares with 20-unit steps.
    QMap<int, Point> centres;
    // A square starts at 20 * i + 2 and its centre is 5 further, so the centres lie at 7, 27, 47,
    // 67 and 87 in each direction. They are kept by feature key to work out the expected selection
    // independently of the view.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            Feature s = l.AddFeature(square(i * 20 + 2, j * 20 + 2, 10));
            centres.insert(s.FeatureKey(), Point(i * 20 + 7, j * 20 + 7));
        }
    f.view.SetCurrentTool(tool::SelectRect);
    // Map rectangle (20,20)-(65,65): centres 27, 47 inside in both directions; the squares at 62..72
    // straddle the edge with their centres (67) outside.
    const QPointF a = f.map().MapToScreen(Point(20, 65)), b = f.map().MapToScreen(Point(65, 20));
    int changes = 0;
    QObject::connect(&f.view, &MapView::SelectionChanged, [&](Layer*) { ++changes; });
    drag(f.view, a, b);
    QSet<int> selected;
    // Items of a selection are numbered from 1.
    for (int i = 1; i <= l.Selection().Count(); ++i)
        selected.insert(l.Selection().Item(i).FeatureKey());
    QSet<int> expected;
    for (auto it = centres.begin(); it != centres.end(); ++it)
        if (it->X > 20 && it->X < 65 && it->Y > 20 && it->Y < 65)
            expected.insert(it.key());
    // Checks the expectation itself: two centres in each direction make four objects, so the
    // comparison below cannot pass with two empty sets.
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(selected, expected);
    EXPECT_GE(changes, 1);
    // Shift adds a second rectangle's objects; a plain click on an empty spot clears.
    const QPointF c = f.map().MapToScreen(Point(0, 15)), d = f.map().MapToScreen(Point(15, 0));
    // This rectangle spans (0, 0)-(15, 15) and holds only the centre (7, 7), so the four selected
    // before become five.
    drag(f.view, c, d, Qt::ShiftModifier);
    EXPECT_EQ(l.Selection().Count(), 5);
    // (15, 15) is in the gap between squares that end at 12 and squares that start at 22.
    click(f.view, f.map().MapToScreen(Point(15, 15)));
    EXPECT_EQ(l.Selection().Count(), 0);
}

TEST(MapViewTools, ClickSelectsTheTopObjectAndShiftToggles)
{
    Fixture f;
    Layer& low = memoryLayer(f.map(), QStringLiteral("low"));
    Feature under = low.AddFeature(square(0, 0, 100));
    // Added later and so placed above the first layer; its square covers the middle of the large
    // one.
    Layer& high = memoryLayer(f.map(), QStringLiteral("high"));
    Feature top = high.AddFeature(square(40, 40, 20));
    f.view.SetCurrentTool(tool::Select);
    // Both squares contain (50, 50), but only the object of the upper layer is taken.
    click(f.view, f.map().MapToScreen(Point(50, 50)));
    EXPECT_EQ(high.Selection().Count(), 1);
    EXPECT_TRUE(high.Selection().Contains(top));
    EXPECT_EQ(low.Selection().Count(), 0);
    // Outside the small square only the large one is hit. A click without Shift also clears the
    // selection of the other layer.
    click(f.view, f.map().MapToScreen(Point(10, 10)));
    EXPECT_EQ(high.Selection().Count(), 0);
    EXPECT_TRUE(low.Selection().Contains(under));
    // With Shift, a click on an object that is already selected takes it out again.
    click(f.view, f.map().MapToScreen(Point(10, 10)), Qt::ShiftModifier);
    EXPECT_EQ(low.Selection().Count(), 0);
}

TEST(MapViewTools, PanDragMovesTheViewByTheDraggedPixels)
{
    Fixture f;
    // 100 units over 200 pixels, so 0.5 units a pixel.
    const double upp = f.map().NumericUnitsPerPixel();
    f.view.SetCurrentTool(tool::Pan);
    const Point before(f.map().CenterX(), f.map().CenterY());
    const Point under = f.map().ScreenToMap(QPointF(50, 60));
    drag(f.view, QPointF(50, 60), QPointF(80, 40)); // 30 right, 20 up
    // The centre moves against the drag: 30 pixels right take it 15 units west, and 20 pixels up
    // take it 10 units south.
    EXPECT_NEAR(f.map().CenterX(), before.X - 30 * upp, 1e-9);
    EXPECT_NEAR(f.map().CenterY(), before.Y - 20 * upp, 1e-9);
    // The point under the cursor at the press is under it at the release.
    const QPointF now = f.map().MapToScreen(under);
    EXPECT_NEAR(now.x(), 80, 1e-6);
    EXPECT_NEAR(now.y(), 40, 1e-6);
    // On a rotated map too.
    f.map().SetRotation(30);
    // With the map turned, pixel directions no longer match the map axes, so only the rule itself
    // is checked: the grabbed point stays under the cursor.
    const Point under2 = f.map().ScreenToMap(QPointF(100, 100));
    drag(f.view, QPointF(100, 100), QPointF(130, 150));
    const QPointF now2 = f.map().MapToScreen(under2);
    EXPECT_NEAR(now2.x(), 130, 1e-6);
    EXPECT_NEAR(now2.y(), 150, 1e-6);
}

TEST(MapViewTools, ZoomToolsReportFirstAndHonourEnableDefault)
{
    Fixture f;
    QList<ToolCall> calls;
    bool allow = true;
    QObject::connect(
        &f.view, &MapView::ToolUsed,
        [&](int t, double x1, double y1, double x2, double y2, double dist, bool s, bool c, bool& en) {
            calls << ToolCall{t, x1, y1, x2, y2, dist, s, c};
            // allow is captured by reference, so the test can change the answer between clicks
            // without connecting again.
            en = allow;
        });
    f.view.SetCurrentTool(tool::ZoomIn);
    // A click gives the same point twice and a distance of 0. Zooming in halves the width shown,
    // from 100 to 50, and centres the view on the clicked place.
    click(f.view, f.map().MapToScreen(Point(30, 70)));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].tool, tool::ZoomIn);
    EXPECT_NEAR(calls[0].x1, 30, 1e-9);
    EXPECT_NEAR(calls[0].y2, 70, 1e-9);
    EXPECT_EQ(calls[0].distance, 0.0);
    EXPECT_NEAR(f.map().Zoom(), 50, 1e-9);
    EXPECT_NEAR(f.map().CenterX(), 30, 1e-9);
    allow = false;
    f.view.SetCurrentTool(tool::ZoomOut);
    click(f.view, QPointF(100, 100), Qt::ControlModifier);
    // The refused call is still reported, so the signal comes before the zoom and not in its
    // place.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[1].ctrl);
    EXPECT_NEAR(f.map().Zoom(), 50, 1e-9); // suppressed
    // A rubber-band zoom-in shows the dragged rectangle.
    allow = true;
    // Sets a known view before the corners are turned into pixels; otherwise they would depend on
    // the clicks above.
    f.map().ZoomTo(100, 50, 50);
    f.view.SetCurrentTool(tool::ZoomIn);
    // The rectangle is 20 x 20 units and the view is square, so the zoom becomes 20 and the centre
    // (20, 50).
    drag(f.view, f.map().MapToScreen(Point(10, 60)), f.map().MapToScreen(Point(30, 40)));
    EXPECT_NEAR(f.map().Zoom(), 20, 1e-9);
    EXPECT_NEAR(f.map().CenterX(), 20, 1e-9);
    EXPECT_NEAR(f.map().CenterY(), 50, 1e-9);
    EXPECT_GT(calls.last().distance, 0.0);
}

TEST(MapViewTools, CustomToolEventsCarryTheRightPoints)
{
    Fixture f;
    f.view.CreateCustomTool(6, 1, 36, 36, 36); // drag
    f.view.CreateCustomTool(5, 0, 36, 36, 36); // point
    f.view.CreateCustomTool(3, 4, 36, 36, 36); // polyline
    // Kind 0 is accepted for tool 5 above, so 1007 is refused for its number; the next call is
    // refused for its kind, 7.
    EXPECT_THROW(f.view.CreateCustomTool(1007, 0, 36, 36, 36), MapEngineError);
    EXPECT_THROW(f.view.CreateCustomTool(9, 7, 36, 36, 36), MapEngineError);
    QList<ToolCall> calls;
    QList<int> downs;
    QObject::connect(&f.view, &MapView::ToolUsed,
                     [&](int t, double x1, double y1, double x2, double y2, double dist, bool s, bool c,
                         bool&) { calls << ToolCall{t, x1, y1, x2, y2, dist, s, c}; });
    QObject::connect(&f.view, &MapView::MouseDown, [&](int button, int, double, double) { downs << button; });

    f.view.SetCurrentTool(6);
    EXPECT_EQ(f.view.cursor().shape(), Qt::CrossCursor);
    drag(f.view, f.map().MapToScreen(Point(10, 20)), f.map().MapToScreen(Point(40, 60)), Qt::ShiftModifier);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].tool, 6);
    EXPECT_NEAR(calls[0].x1, 10, 1e-9);
    EXPECT_NEAR(calls[0].y1, 20, 1e-9);
    EXPECT_NEAR(calls[0].x2, 40, 1e-9);
    EXPECT_NEAR(calls[0].y2, 60, 1e-9);
    // 30 across and 40 up make 50.
    EXPECT_NEAR(calls[0].distance, 50, 1e-9);
    EXPECT_TRUE(calls[0].shift);
    EXPECT_FALSE(calls[0].ctrl);

    f.view.SetCurrentTool(5);
    click(f.view, f.map().MapToScreen(Point(70, 30)), Qt::ControlModifier);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_NEAR(calls[1].x1, 70, 1e-9);
    // Compared exactly, as a point tool reports one and the same point as both ends.
    EXPECT_EQ(calls[1].x1, calls[1].x2);
    EXPECT_EQ(calls[1].y1, calls[1].y2);
    EXPECT_EQ(calls[1].distance, 0.0);
    EXPECT_TRUE(calls[1].ctrl);
    // One for the press of the drag and one for the click: MouseDown comes for each press,
    // whatever the tool.
    EXPECT_EQ(downs.size(), 2);

    // Poly tool: flags 0, 1, 1 with the whole polyline so far; Esc ends with flag 3.
    QList<int> flags;
    QList<PointList> points;
    // Each call is kept with its own copy of the points, so the growth of the polyline can be
    // checked afterwards.
    QObject::connect(&f.view, &MapView::PolyToolUsed,
                     [&](int t, int fl, const PointList& pts, bool, bool, bool&) {
                         EXPECT_EQ(t, 3);
                         flags << fl;
                         points << pts;
                     });
    f.view.SetCurrentTool(3);
    click(f.view, f.map().MapToScreen(Point(0, 0)));
    click(f.view, f.map().MapToScreen(Point(10, 0)));
    click(f.view, f.map().MapToScreen(Point(10, 10)));
    key(f.view, Qt::Key_Escape);
    EXPECT_EQ(flags, QList<int>({0, 1, 1, 3}));
    // Esc ends the figure with the corners already clicked and adds none.
    ASSERT_EQ(points.last().size(), 3);
    EXPECT_NEAR(points.last()[1].X, 10, 1e-9);
    EXPECT_NEAR(points.last()[2].Y, 10, 1e-9);
    EXPECT_EQ(points[0].size(), 1);
}

TEST(MapViewTools, SnappingPutsToolPointsOnNearbyNodes)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("nodes"));
    l.AddFeature(square(20.3, 20.7, 10));
    f.map().SetSnapToNodeSupport(true);
    f.map().SetSnapTolerance(5);
    f.view.CreateCustomTool(5, 0, 36, 36, 36);
    f.view.SetCurrentTool(5);
    double x = 0, y = 0;
    QObject::connect(&f.view, &MapView::ToolUsed,
                     [&](int, double x1, double y1, double, double, double, bool, bool, bool&) {
                         x = x1;
                         y = y1;
                     });
    // 3 pixels away from the node (20.3, 20.7): it snaps.
    const QPointF node = f.map().MapToScreen(Point(20.3, 20.7));
    // (2, 2) is about 2.8 pixels from the node, within the tolerance of 5.
    click(f.view, node + QPointF(2, 2));
    // Exact equality holds because the tool gets the node's stored coordinates and not a place
    // worked back from pixels.
    EXPECT_EQ(x, 20.3);
    EXPECT_EQ(y, 20.7);
    // 10 pixels away: it does not.
    click(f.view, node + QPointF(10, 0));
    // 10 pixels are 5 units, halfway along the bottom edge and just as far from the next corner.
    // The point stays on x = 25.3, so the edge itself does not attract it.
    EXPECT_NEAR(x, 20.3 + 5, 1e-6);
}

TEST(MapViewTools, EventsCanBeBlockedOneByOne)
{
    Fixture f;
    int downs = 0, views = 0;
    QObject::connect(&f.view, &MapView::MouseDown, [&](int, int, double, double) { ++downs; });
    QObject::connect(&f.view, &MapView::MapViewChanged, [&] { ++views; });
    f.view.SetEventBlocked(MapView::Event::MouseDown, true);
    click(f.view, QPointF(10, 10));
    f.map().SetZoom(50);
    EXPECT_EQ(downs, 0);
    // The zoom is still announced although MouseDown is blocked, so each event has a switch of its
    // own.
    EXPECT_EQ(views, 1);
    f.view.SetEventBlocked(MapView::Event::MouseDown, false);
    f.view.SetEventBlocked(MapView::Event::MapViewChanged, true);
    click(f.view, QPointF(10, 10));
    f.map().SetZoom(40);
    // Only the second click is counted: events missed while blocked are not delivered later.
    EXPECT_EQ(downs, 1);
    // The zoom to 40 went unannounced, so the count stays at the one from before.
    EXPECT_EQ(views, 1);
}

TEST(MapViewTools, KeysAndWheelReachTheProgram)
{
    Fixture f;
    QList<int> keys;
    QObject::connect(&f.view, &MapView::KeyDown, [&](int& k, int) { keys << k; });
    key(f.view, Qt::Key_Delete);
    key(f.view, Qt::Key_V);
    key(f.view, Qt::Key_Escape);
    // The program gets Windows virtual key codes and not Qt's key values: 46 for Delete, the
    // letter's code for V and 27 for Esc.
    EXPECT_EQ(keys, QList<int>({46, 'V', 27}));
    int deltaSeen = 0;
    QObject::connect(&f.view, &MapView::MouseWheel, [&](int, int delta, double, double, bool& en) {
        deltaSeen = delta;
        en = false; // the program zooms itself
    });
    // An angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent w(QPointF(100, 100), f.view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &w);
    EXPECT_EQ(deltaSeen, 120);
    // The zoom is unchanged because the handler turned the view's own action off.
    EXPECT_NEAR(f.map().Zoom(), 100, 1e-9);
}

TEST(MapViewTools, NodeEditingMovesANodeAndItsCoincidentNodes)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("edit"));
    Feature a = l.AddFeature(square(20, 20, 20));
    Feature b = l.AddFeature(square(40, 20, 20)); // shares the corner (40, 20) with a
    l.SetEditable(true);
    l.Selection().Add(a);
    // 2 edits nodes and 4 takes along the nodes of other objects at the same place, so b changes
    // although only a is selected.
    f.map().SetFeatureEditMode(2 + 4);
    f.view.SetCurrentTool(tool::Select);
    drag(f.view, f.map().MapToScreen(Point(40, 20)), f.map().MapToScreen(Point(45, 15)));
    const PointList pa = l.GetFeatureByID(a.FeatureKey()).Geometry().Parts.first();
    const PointList pb = l.GetFeatureByID(b.FeatureKey()).Geometry().Parts.first();
    EXPECT_TRUE(pa.contains(Point(45, 15)));
    EXPECT_FALSE(pa.contains(Point(40, 20)));
    EXPECT_TRUE(pb.contains(Point(45, 15)));
    // Whole-object mode: a drag inside the selected object moves it.
    f.map().SetFeatureEditMode(1);
    // The node edit has already brought the lowest corner down to y = 15, so the move is checked
    // as a difference of bounds and not against fixed numbers.
    const Rectangle before = l.GetFeatureByID(a.FeatureKey()).Bounds();
    // (28, 28) is inside a and away from its corners; the drag goes 5 units east and keeps y.
    drag(f.view, f.map().MapToScreen(Point(28, 28)), f.map().MapToScreen(Point(33, 28)));
    const Rectangle after = l.GetFeatureByID(a.FeatureKey()).Bounds();
    EXPECT_NEAR(after.XMin - before.XMin, 5, 1e-9);
    EXPECT_NEAR(after.YMin - before.YMin, 0, 1e-9);
}

TEST(MapViewDrawing, StepwiseRedrawGivesTheSamePictureAsAnImmediateOne)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("many"));
    Style s;
    s.SetRegionPattern(2);
    s.SetRegionColor(ColorFromRgb(200, 100, 0));
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            l.AddFeature(square(i * 2.5, j * 2.5, 2, s));
    // Draws the whole picture before returning, which gives the reference for the stepwise one.
    f.view.RenderNow();
    const QImage direct = f.view.Picture();
    ASSERT_FALSE(direct.isNull());
    f.view.SetStepBudget(1);
    bool finished = false;
    // A stepwise redraw may finish in later turns of the event loop, so Picture is read only after
    // this signal.
    QObject::connect(&f.view, &MapView::RenderFinished, [&] { finished = true; });
    f.map().Refresh();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished; }));
    // With a tolerance of 0 and a share of 0.0, every pixel must have the same colour.
    EXPECT_EQ(mismatch(f.view.Picture(), direct, 0), 0.0);
    // While AutoRedraw is off nothing is drawn; turning it on draws the accumulated change.
    finished = false;
    f.map().SetAutoRedraw(false);
    f.map().Refresh();
    // Gives a redraw that was wrongly started time to finish and set the flag, which was cleared
    // just before.
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(finished);
    f.map().SetAutoRedraw(true);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return finished; }));
}

TEST(MapViewExport, PictureFilesBySizeAndExtension)
{
    testsupport::ScratchDir dir;
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("e"));
    Style s;
    s.SetRegionPattern(2);
    s.SetRegionColor(ColorFromRgb(255, 0, 0));
    l.AddFeature(square(25, 25, 50, s));
    const QString png = dir.file(QStringLiteral("map.png"));
    // The last two arguments are the width and height in centimetres.
    f.view.ExportMap(png, MapExport::FormatFromFileName(png), 10, 5);
    QImageReader r(png);
    EXPECT_EQ(r.format(), QByteArray("png"));
    const QImage img = r.read();
    EXPECT_EQ(img.width(), 378); // 10 cm at 96 dpi
    // 5 / 2.54 * 96 = 188.98, rounded to 189.
    EXPECT_EQ(img.height(), 189);
    // The current centre and zoom: the red square is in the middle, half the width wide.
    EXPECT_EQ(at(img, 189, 94), 0xFF0000u);
    // The square is 50 of the 100 units wide, so in 378 pixels it runs from about 94.5 to 283.5.
    // Columns 99 and 279 are inside it, and columns 89 and 289, checked below, are outside.
    EXPECT_EQ(at(img, 189 - 90, 94), 0xFF0000u);
    EXPECT_EQ(at(img, 189 + 90, 94), 0xFF0000u);
    EXPECT_EQ(at(img, 189 - 100, 94), 0xFFFFFFu);
    EXPECT_EQ(at(img, 189 + 100, 94), 0xFFFFFFu);
    // The view itself is untouched.
    EXPECT_EQ(f.map().Width(), 200);

    const QString xyz = dir.file(QStringLiteral("map.xyz"));
    // An unknown extension is not refused: it gets format 3, and the bytes checked below are the
    // start of a JPEG file.
    EXPECT_EQ(MapExport::FormatFromFileName(xyz), 3);
    f.view.ExportMap(xyz, MapExport::FormatFromFileName(xyz), 5, 5);
    EXPECT_TRUE(testsupport::readBytes(xyz).startsWith("\xFF\xD8\xFF"));

    const QString wmf = dir.file(QStringLiteral("map.wmf"));
    f.view.ExportMap(wmf, MapExport::FormatFromFileName(wmf), 5, 5);
    // A file with the wmf extension holds SVG text.
    EXPECT_TRUE(testsupport::readBytes(wmf).contains("<svg"));

    const QString tif = dir.file(QStringLiteral("map.tif"));
    f.view.ExportMap(tif, MapExport::FormatFromFileName(tif), 5, 5);
    // The mark of a little-endian TIFF file.
    EXPECT_TRUE(testsupport::readBytes(tif).startsWith("II*"));
    const QString gif = dir.file(QStringLiteral("map.gif"));
    f.view.ExportMap(gif, MapExport::FormatFromFileName(gif), 5, 5);
    EXPECT_TRUE(testsupport::readBytes(gif).startsWith("GIF8"));
    const QString bmp = dir.file(QStringLiteral("map.bmp"));
    f.view.ExportMap(bmp, MapExport::FormatFromFileName(bmp), 5, 5);
    EXPECT_TRUE(testsupport::readBytes(bmp).startsWith("BM"));

    const QString psd = dir.file(QStringLiteral("map.psd"));
    // Written as try and catch because the text of the error is checked too; ADD_FAILURE reports
    // the case where nothing is thrown.
    try {
        f.view.ExportMap(psd, MapExport::FormatFromFileName(psd), 5, 5);
        ADD_FAILURE() << "psd accepted";
    } catch (const MapEngineError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Adobe Photoshop")));
    }
    EXPECT_FALSE(QFile::exists(psd));
    // Sizes out of 0 < v <= 100 cm are refused and an existing file is kept as it was.
    const QByteArray before = testsupport::readBytes(png);
    EXPECT_THROW(f.view.ExportMap(png, 5, 0, 5), MapEngineError);
    EXPECT_THROW(f.view.ExportMap(png, 5, 101, 5), MapEngineError);
    // A refused size must be noticed before the target file is opened for writing, or the old
    // picture would be lost.
    EXPECT_EQ(testsupport::readBytes(png), before);
    // The six are png, xyz, wmf, tif, gif and bmp. Hidden files are listed too, so a temporary
    // file left behind by an export would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST(MapViewDrawing, PrintMapLaysTheViewOutIntoAnyRectangle)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("p"));
    Style s;
    s.SetRegionPattern(2);
    s.SetRegionColor(ColorFromRgb(0, 0, 255));
    l.AddFeature(square(0, 0, 50, s)); // lower-left quarter of the view
    QImage page(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    // A colour that is neither the map's background nor the square's, so painting outside the
    // rectangle would show.
    page.fill(Qt::gray);
    QPainter p(&page);
    // The 200 x 200 view is stretched to 400 x 400, 4 page pixels a unit, so the square covers x
    // from 100 to 300 and y from 300 to 500. (200, 400) is its middle, and (400, 200) is empty
    // map.
    f.view.PrintMap(p, QRectF(100, 100, 400, 400));
    p.end();
    EXPECT_EQ(at(page, 50, 50), QColor(Qt::gray).rgb() & 0xFFFFFF); // outside the rectangle
    EXPECT_EQ(at(page, 200, 400), 0x0000FFu);                       // lower-left quarter of it
    EXPECT_EQ(at(page, 400, 200), 0xFFFFFFu);
}

TEST(MapViewTools, LabelToolCreatesAnEditedLabelWithChangeMarks)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("lab"), true);
    Feature a = l.AddFeature(square(10, 10, 20));
    Feature b = l.AddFeature(square(60, 60, 20));
    for (const Feature& x : {a, b}) {
        // The whole row is read, changed and written back, so the id at index 0 is kept.
        QList<QVariant> row = l.RowData(x.FeatureKey());
        row[1] = QStringLiteral("Участок %1").arg(x.FeatureKey());
        l.WriteRowData(x.FeatureKey(), row);
    }
    l.LabelProperties().SetDataField(QStringLiteral("name"));
    l.LabelProperties().SetPosition(5);
    f.view.SetCurrentTool(tool::Label);
    click(f.view, f.map().MapToScreen(Point(70, 70)));
    Labels& set = l.Labels();
    // Both ways of asking must lead to the same set of labels, not to copies.
    ASSERT_EQ(&set, &Labels::Of(l));
    ASSERT_EQ(set.Count(), 1);
    Label& lab = set.Item(1);
    EXPECT_EQ(lab.FeatureKey(), b.FeatureKey());
    // The layer's own lookup gives the same label, and nothing where no object is.
    EXPECT_EQ(l.LabelAtPoint(70, 70), &lab);
    EXPECT_EQ(l.LabelAtPoint(45, 45), nullptr);
    // The caption comes from the name column of b, the second object added and so key 2.
    EXPECT_EQ(lab.Caption(), QStringLiteral("Участок 2"));
    EXPECT_EQ(lab.Position(), 5);
    EXPECT_TRUE(lab.Visible());
    // Creating a label with the tool is not an edit, so none of the marks is set yet.
    for (int m = 14; m <= 22; ++m)
        EXPECT_FALSE(lab.Changed(m)) << m;
    // Clicking again gives the same label; an empty spot gives none.
    click(f.view, f.map().MapToScreen(Point(70, 70)));
    click(f.view, f.map().MapToScreen(Point(45, 45)));
    EXPECT_EQ(set.Count(), 1);
    // Edits set their marks only when the value changes.
    lab.SetPosition(5);
    // The position was already 5, so setting it again leaves mark 21 clear.
    EXPECT_FALSE(lab.Changed(21));
    lab.SetAnchor(75, 75);
    lab.SetCaption(QStringLiteral("Новый"));
    // SetAnchor set 14 and SetCaption set 16; 15 belongs to neither and stays clear.
    EXPECT_TRUE(lab.Changed(14));
    EXPECT_TRUE(lab.Changed(16));
    EXPECT_FALSE(lab.Changed(15));
    EXPECT_THROW(lab.SetPosition(9), MapEngineError);
    // Shown without automatic labelling; with it, the edited label replaces the automatic one.
    f.view.RenderNow();
    QStringList shown;
    for (const ShownLabel& s : f.view.ShownLabels())
        shown << s.Text;
    // Automatic labelling is off, so the first object, which has no edited label, shows nothing.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Новый")}));
    l.SetAutoLabel(true);
    f.view.RenderNow();
    shown.clear();
    for (const ShownLabel& s : f.view.ShownLabels())
        shown << s.Text;
    // Sorted because the order in which labels are placed is not part of the check.
    shown.sort();
    // The automatic text of the second object is absent, so an object never shows both labels.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Новый"), QStringLiteral("Участок 1")}));
    l.ClearCustomLabels();
    EXPECT_EQ(set.Count(), 0);
    // The labels go with their layer.
    f.map().Layers().Remove(QStringLiteral("lab"));
    // A layer of the same name must start without labels, which shows that they are tied to the
    // layer itself and not to its name.
    Layer& again = memoryLayer(f.map(), QStringLiteral("lab"), true);
    EXPECT_EQ(Labels::Of(again).Count(), 0);
}

TEST(MapViewTools, AddNodeModeInsertsANodeAndEscPutsTheObjectBack)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("edit"));
    Feature a = l.AddFeature(square(20, 20, 40));
    l.SetEditable(true);
    l.Selection().Add(a);
    f.map().SetFeatureEditMode(66);
    f.view.SetCurrentTool(tool::Select);
    // Press on the bottom edge at (40, 20), drag to (40, 10): a new node there.
    drag(f.view, f.map().MapToScreen(Point(40, 20)), f.map().MapToScreen(Point(40, 10)));
    PointList pts = l.GetFeatureByID(a.FeatureKey()).Geometry().Parts.first();
    // The closed ring had five stored points, and the new node makes six.
    EXPECT_EQ(pts.size(), 6);
    EXPECT_TRUE(pts.contains(Point(40, 10)));
    // Esc during a second such drag leaves the object as it was before that drag.
    send(f.view, QEvent::MouseButtonPress, f.map().MapToScreen(Point(60, 40)));
    // The press before this was on the middle of the right edge, from (60, 20) to (60, 60), so
    // another node is in the making when Esc arrives.
    send(f.view, QEvent::MouseMove, f.map().MapToScreen(Point(70, 40)));
    key(f.view, Qt::Key_Escape);
    // The button is still down at Esc, so its release follows and must not complete the abandoned
    // drag.
    send(f.view, QEvent::MouseButtonRelease, f.map().MapToScreen(Point(70, 40)));
    const PointList after = l.GetFeatureByID(a.FeatureKey()).Geometry().Parts.first();
    EXPECT_EQ(after, pts);
}

TEST(MapViewDrawing, SurvivesReparentingAndFollowsItsSize)
{
    auto* view = new MapView;
    view->resize(120, 90);
    view->show();
    // Showing a widget delivers its resize event, from which the map takes its width.
    QApplication::processEvents();
    EXPECT_EQ(view->Map().Width(), 120);
    // Declared before the dialog and so destroyed after it: a signal sent while the view is being
    // deleted still finds the counter alive.
    int changes = 0;
    QObject::connect(view, &MapView::MapViewChanged, [&] { ++changes; });
    QWidget dialog;
    // Makes the dialog the owner. Qt also hides a widget when its parent changes, so it has to be
    // shown again below.
    view->setParent(&dialog);
    view->resize(300, 200);
    dialog.show();
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->Map().Width(), 300);
    EXPECT_EQ(view->Map().Height(), 200);
    EXPECT_GE(changes, 1);
    view->RenderNow();
    EXPECT_EQ(view->Picture().size(), QSize(300, 200));
    // The dialog owns it now and deletes it with itself.
}

TEST(MapViewTools, DraggingALabelMakesItAnEditedLabelWithItsAnchorMark)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("lab"), true);
    Feature a = l.AddFeature(symbol(50, 50));
    QList<QVariant> row = l.RowData(a.FeatureKey());
    row[1] = QStringLiteral("Метка");
    l.WriteRowData(a.FeatureKey(), row);
    l.LabelProperties().SetDataField(QStringLiteral("name"));
    l.LabelProperties().SetPosition(5);
    l.SetAutoLabel(true);
    f.view.RenderNow();
    ASSERT_EQ(f.view.ShownLabels().size(), 1);
    // The label is grabbed by the middle of its drawn box, so the picture has to be rendered first
    // for the box to exist.
    const QPointF centre = f.view.ShownLabels().first().Box.boundingRect().center();
    f.view.SetCurrentTool(tool::Select);
    drag(f.view, centre, centre + QPointF(20, 10));
    Labels& set = Labels::Of(l);
    ASSERT_EQ(set.Count(), 1);
    EXPECT_TRUE(set.Item(1).Changed(14));
    // Only the anchor was changed by the drag; the caption still counts as unedited.
    EXPECT_FALSE(set.Item(1).Changed(16));
    EXPECT_NEAR(set.Item(1).AnchorX(), 50 + 10, 1e-9); // 20 pixels at 2 pixels per unit
    // 10 pixels down the screen are 5 units south, so y goes from 50 to 45.
    EXPECT_NEAR(set.Item(1).AnchorY(), 50 - 5, 1e-9);
    EXPECT_TRUE(set.Item(1).Selected());
    // The object itself was neither selected nor moved.
    EXPECT_EQ(l.Selection().Count(), 0);
    // The symbol lies at the middle of the view, close to the label, so this shows that the drag
    // took the label and not the object.
    EXPECT_EQ(l.GetFeatureByID(a.FeatureKey()).Point(), Point(50, 50));
}
