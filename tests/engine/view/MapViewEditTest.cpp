// Node editing with the select tool beyond moving: deleting the current node (with and without the
// coincident nodes of other objects, mode +8), nodes of collection members, and the info tips of
// custom tools.
#include "MapRenderTestUtil.h"

#include "engine/view/MapView.h"
#include "engine/view/NodeEditing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace engine;
using namespace rendertest;

namespace {

// Follows Qt's convention: a move names no button but reports the left one as held, and a release
// reports none held. sendEvent delivers at once, so the effects can be checked on the next line.
// Hover moves sent through here also claim a held button.
void send(QWidget& w, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void click(QWidget& w, QPointF at)
{
    send(w, QEvent::MouseButtonPress, at);
    send(w, QEvent::MouseButtonRelease, at);
}

// A single move goes straight to the target, so the drag has no position in between.
void drag(QWidget& w, QPointF from, QPointF to)
{
    send(w, QEvent::MouseButtonPress, from);
    send(w, QEvent::MouseMove, to);
    send(w, QEvent::MouseButtonRelease, to);
}

// The event goes directly to the widget, so the view needs neither focus nor to be shown.
void pressDelete(QWidget& w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A view of (0,0)-(100,100) at 2 pixels per unit.
struct Fixture {
    MapView view;
    int keyDowns = 0;
    Fixture()
    {
        view.resize(200, 200);
        view.Map().SetSize(200, 200);
        view.Map().ZoomTo(100, 50, 50);
        // Counts the keys that the view passes on to the program. A Delete used up by a current
        // node must not arrive here, which is how the tests tell the two cases apart.
        QObject::connect(&view, &MapView::KeyDown, [this](int&, int) { ++keyDowns; });
    }
    Map& map() { return view.Map(); }
    QPointF px(double x, double y) { return map().MapToScreen(Point(x, y)); }
};

// Only the key of the passed feature is used. The geometry is read again from the layer, so the
// result shows what is stored and not what the test's own Feature still holds.
PointList ring(const Layer& l, const Feature& f)
{
    return l.GetFeatureByID(f.FeatureKey()).Geometry().Parts.first();
}

// Member 0 is a closed ring of five points and member 1 an open line of three, so a reference {1,
// 0, 1} means the line's node (70, 50).
GeometryData collection()
{
    GeometryData region;
    region.Type = FeatureType::Region;
    region.Parts << PointList{{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    GeometryData line;
    line.Type = FeatureType::Polyline;
    line.Parts << PointList{{50, 50}, {70, 50}, {90, 60}};
    GeometryData g;
    g.Type = FeatureType::Collection;
    g.Members << region << line;
    return g;
}

} // namespace

// A reference gives member, part and node, where member -1 is the object itself. Each case deletes
// one node from a copy and checks both the returned flag and the part that remains; a refused
// deletion must leave the part as it was.
TEST(NodeEditing, DeletingKeepsRingsClosedAndPartsLargeEnough)
{
    struct Case {
        const char* what;
        GeometryData g;
        NodeRef ref;
        bool deleted;
        PointList part; // the part after
    };
    GeometryData square;
    square.Type = FeatureType::Region;
    square.Parts << PointList{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // Copied for its type, then its only part is replaced. Four stored points are three corners
    // and the closing copy, the smallest ring that deletion leaves alone.
    GeometryData triangle = square;
    triangle.Parts[0] = PointList{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    GeometryData line;
    line.Type = FeatureType::Polyline;
    line.Parts << PointList{{0, 0}, {10, 0}};
    // Nodes 0 and 4 of the square are the same place, so either one removes (0, 0) at both ends,
    // and the new first node (10, 0) is repeated at the end to close the ring.
    const Case cases[] = {
        {"middle node", square, {-1, 0, 2}, true, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}},
        {"first node closes on the next", square, {-1, 0, 0}, true, {{10, 0}, {10, 10}, {0, 10}, {10, 0}}},
        {"closing copy stands for the first",
         square,
         {-1, 0, 4},
         true,
         {{10, 0}, {10, 10}, {0, 10}, {10, 0}}},
        {"triangle keeps its nodes", triangle, {-1, 0, 1}, false, triangle.Parts[0]},
        {"two-node line keeps them", line, {-1, 0, 0}, false, line.Parts[0]},
        {"collection member", collection(), {1, 0, 1}, true, {{50, 50}, {90, 60}}},
    };
    for (const Case& c : cases) {
        GeometryData g = c.g;
        EXPECT_EQ(NodeEditing::DeleteNode(g, c.ref), c.deleted) << c.what;
        EXPECT_EQ(NodeEditing::Piece(g, c.ref.Member)->Parts[0], c.part) << c.what;
    }
    GeometryData g = collection();
    // The collection has members 0 and 1 only, so member 2 is out of range and must throw rather
    // than return false.
    EXPECT_THROW(NodeEditing::DeleteNode(g, {2, 0, 0}), MapEngineError);
    EXPECT_THROW(NodeEditing::DeleteNode(g, {-1, 0, 0}), MapEngineError); // the collection itself has none
    // Every node at a place, in every member; the ring's closing copy goes with its first node.
    GeometryData both = collection();
    // Puts the line's first node on the region's first corner, so that one place has a node in
    // both members.
    both.Members[1].Parts[0][0] = Point(10, 10);
    // The ring holds (10, 10) twice, first and last, yet counts as one node; with the line's node
    // that makes 2.
    EXPECT_EQ(NodeEditing::DeleteNodesAt(both, Point(10, 10)), 2);
    EXPECT_EQ(both.Members[0].Parts[0], PointList({{30, 10}, {30, 30}, {10, 30}, {30, 10}}));
    EXPECT_EQ(both.Members[1].Parts[0], PointList({{70, 50}, {90, 60}}));
}

TEST(MapViewEdit, DeleteRemovesTheClickedNodeAndWithEightItsCoincidentNodes)
{
    // Both modes edit nodes, and 8 extends the deletion to other objects. A new fixture for each
    // pass restarts the key count and the layer.
    for (const int mode : {2, 2 + 8}) {
        Fixture f;
        Layer& l = memoryLayer(f.map(), QStringLiteral("edit"));
        Feature a = l.AddFeature(square(20, 20, 20));
        Feature b = l.AddFeature(square(40, 20, 20)); // shares (40, 20) and (40, 40) with a
        l.SetEditable(true);
        // Only a is selected, so b can change only through the node it shares with a.
        l.Selection().Add(a);
        f.map().SetFeatureEditMode(mode);
        f.view.SetCurrentTool(tool::Select);

        // Delete without a current node is the program's.
        pressDelete(f.view);
        EXPECT_EQ(f.keyDowns, 1) << mode;

        click(f.view, f.px(40, 20));
        EXPECT_TRUE(f.view.HasCurrentNode()) << mode;
        pressDelete(f.view);
        EXPECT_EQ(f.keyDowns, 1) << mode << ": the node's Delete goes no further";
        EXPECT_FALSE(f.view.HasCurrentNode());
        EXPECT_FALSE(ring(l, a).contains(Point(40, 20))) << mode;
        // Five stored points less one: three corners and the closing copy.
        EXPECT_EQ(ring(l, a).size(), 4) << mode;
        EXPECT_EQ(ring(l, b).contains(Point(40, 20)), !(mode & 8)) << mode;
        EXPECT_EQ(ring(l, b).size(), (mode & 8) ? 4 : 5) << mode;
        EXPECT_TRUE(ring(l, b).contains(Point(40, 40))) << mode;

        // a is now a triangle: its nodes stay, and the key is still the node's.
        click(f.view, f.px(20, 20));
        ASSERT_TRUE(f.view.HasCurrentNode());
        pressDelete(f.view);
        EXPECT_EQ(ring(l, a).size(), 4) << mode;
        // The Delete is used up although nothing was deleted, so the count stays at 1.
        EXPECT_EQ(f.keyDowns, 1) << mode;

        // A node taken before the object changed elsewhere is not deleted by its old number.
        click(f.view, f.px(20, 20));
        ASSERT_TRUE(f.view.HasCurrentNode());
        {
            Feature changed = l.GetFeatureByID(a.FeatureKey());
            GeometryData g = changed.Geometry();
            // A point put in front shifts every later node by one, so the number remembered by the
            // click now belongs to another place.
            g.Parts[0].insert(0, Point(10, 10));
            changed.SetGeometry(g);
            changed.Update();
        }
        // Taken after the change made above, so the comparison shows that the Delete itself did
        // nothing.
        const PointList beforeDelete = ring(l, a);
        pressDelete(f.view);
        EXPECT_EQ(ring(l, a), beforeDelete) << mode;

        // Esc drops the current node: Delete is the program's again.
        click(f.view, f.px(20, 20));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&f.view, &esc);
        EXPECT_FALSE(f.view.HasCurrentNode());
        pressDelete(f.view);
        // The count was 1 before the stale node's Delete, which added nothing. Esc is passed on as
        // well as dropping the node, and the last Delete makes 3.
        EXPECT_EQ(f.keyDowns, 3) << mode; // Esc and Delete
    }
}

TEST(MapViewEdit, NodesOfCollectionMembers)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("edit"));
    Feature c = l.AddFeature(Feature(collection()));
    // Its first node lies on the middle node of the collection's line, and it is not selected, so
    // it moves only as a coincident node.
    Feature other = l.AddFeature(line({{70, 50}, {70, 90}}));
    l.SetEditable(true);
    l.Selection().Add(c);
    f.map().SetFeatureEditMode(2 + 4);
    f.view.SetCurrentTool(tool::Select);
    // Move the line member's middle node; the other line's node at the same place moves along.
    drag(f.view, f.px(70, 50), f.px(75, 45));
    GeometryData g = l.GetFeatureByID(c.FeatureKey()).Geometry();
    ASSERT_EQ(g.Members.size(), 2);
    EXPECT_EQ(g.Members[1].Parts[0], PointList({{50, 50}, {75, 45}, {90, 60}}));
    // The region member keeps its five points, as the edit touched only the other member.
    EXPECT_EQ(g.Members[0].Parts[0].size(), 5);
    EXPECT_EQ(l.GetFeatureByID(other.FeatureKey()).Geometry().Parts[0].first(), Point(75, 45));
    // The region member's corner: moved with its closing copy.
    drag(f.view, f.px(10, 10), f.px(5, 5));
    g = l.GetFeatureByID(c.FeatureKey()).Geometry();
    EXPECT_EQ(g.Members[0].Parts[0].first(), Point(5, 5));
    EXPECT_EQ(g.Members[0].Parts[0].last(), Point(5, 5));
    // Click and delete a member's node.
    click(f.view, f.px(30, 30));
    pressDelete(f.view);
    g = l.GetFeatureByID(c.FeatureKey()).Geometry();
    EXPECT_FALSE(g.Members[0].Parts[0].contains(Point(30, 30)));
    // Adding a node on a member's segment (mode 66).
    f.map().SetFeatureEditMode(66);
    // The selection is set again from the object as it is stored after the edits above.
    l.Selection().Replace(l.GetFeatureByID(c.FeatureKey()));
    // The segment now runs from (50, 50) to (75, 45) and passes x = 60 at y = 48, so the press
    // lies about 4 pixels off it and still takes it. The new node goes to the release point (60,
    // 40), between the ends of that segment.
    drag(f.view, f.px(60, 50), f.px(60, 40));
    g = l.GetFeatureByID(c.FeatureKey()).Geometry();
    EXPECT_EQ(g.Members[1].Parts[0], PointList({{50, 50}, {60, 40}, {75, 45}, {90, 60}}));
}

TEST(MapViewEdit, InfoTipsShowTheRunningMeasure)
{
    Fixture f;
    // The first argument is the tool's number, the second its kind, and the last switches info
    // tips on.
    f.view.CreateCustomTool(6, 1, 36, 36, 36, true);  // line drag
    f.view.CreateCustomTool(7, 3, 36, 36, 36, true);  // rectangle
    f.view.CreateCustomTool(3, 4, 36, 36, 36, true);  // polyline
    f.view.CreateCustomTool(8, 5, 36, 36, 36, true);  // polygon
    f.view.CreateCustomTool(9, 0, 36, 36, 36, false); // no tips
    f.view.SetCurrentTool(6);
    send(f.view, QEvent::MouseMove, f.px(12.5, 40));
    // Before the first press there is nothing to measure, so the tip gives the cursor's position.
    EXPECT_EQ(f.view.InfoTipText(), QStringLiteral("X: 12.50  Y: 40.00"));
    send(f.view, QEvent::MouseButtonPress, f.px(10, 10));
    send(f.view, QEvent::MouseMove, f.px(13, 14));
    // From (10, 10) to (13, 14) is 3 across and 4 up, so 5.
    EXPECT_EQ(f.view.InfoTipText(), QStringLiteral("Расстояние: 5.00 m"));
    send(f.view, QEvent::MouseButtonRelease, f.px(13, 14));

    f.view.SetCurrentTool(7);
    EXPECT_TRUE(f.view.InfoTipText().isEmpty()); // hidden until the cursor moves
    send(f.view, QEvent::MouseButtonPress, f.px(10, 10));
    send(f.view, QEvent::MouseMove, f.px(20, 15));
    // The sides come from the two corners: 20 - 10 = 10 wide and 15 - 10 = 5 high.
    EXPECT_EQ(f.view.InfoTipText(), QStringLiteral("Ширина: 10.00 m  Высота: 5.00 m"));
    send(f.view, QEvent::MouseButtonRelease, f.px(20, 15));

    for (const int t : {3, 8}) {
        f.view.SetCurrentTool(t);
        click(f.view, f.px(0, 0));
        click(f.view, f.px(30, 0));
        send(f.view, QEvent::MouseMove, f.px(30, 40));
        // The cursor counts as the next corner: 30 + 40 = 70 for the polyline. The polygon adds
        // the side back to the start, 50 long, which gives 120.
        EXPECT_EQ(f.view.InfoTipText(),
                  t == 3 ? QStringLiteral("Длина: 70.00 m") : QStringLiteral("Периметр: 120.00 m"));
        // Drops the unfinished figure, so its corners are not carried into the next tool.
        f.view.CancelTool();
    }

    // The tip goes when the cursor leaves the map.
    send(f.view, QEvent::MouseMove, f.px(50, 50));
    ASSERT_FALSE(f.view.InfoTipText().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.view, &leave);
    EXPECT_TRUE(f.view.InfoTipText().isEmpty());

    f.view.SetCurrentTool(9);
    send(f.view, QEvent::MouseMove, f.px(50, 50));
    EXPECT_TRUE(f.view.InfoTipText().isEmpty());
    // Another unit: the measure follows MapUnit.
    f.map().SetMapUnit(1); // km
    f.view.SetCurrentTool(6);
    send(f.view, QEvent::MouseButtonPress, f.px(10, 10));
    send(f.view, QEvent::MouseMove, f.px(13, 14));
    // 5 m is 0.005 km, which two decimals show as 0.01.
    EXPECT_EQ(f.view.InfoTipText(), QStringLiteral("Расстояние: 0.01 km"));
    send(f.view, QEvent::MouseButtonRelease, f.px(13, 14));
}

TEST(MapViewEdit, CoincidentNodesAreFoundWhenTheMapCountsInOtherUnits)
{
    Fixture f;
    Layer& l = memoryLayer(f.map(), QStringLiteral("edit")); // its table counts in metres
    Feature a = l.AddFeature(square(20, 20, 20));
    Feature b = l.AddFeature(square(40, 20, 20));
    // From here on map numbers are kilometres; the bounds of 10 km each way equal the 10000 m ones
    // set back below.
    f.map().SetNumericCoordSys(CoordSys::NonEarth(unit::Kilometer, Rectangle(-10, -10, 10, 10)));
    // A width of 0.1 km around (0.05, 0.05) is the same view as 100 m around (50, 50), so a unit
    // of the layer is still 2 pixels.
    f.map().ZoomTo(0.1, 0.05, 0.05);
    l.SetEditable(true);
    l.Selection().Add(l.GetFeatureByID(a.FeatureKey()));
    f.map().SetFeatureEditMode(2 + 8);
    f.view.SetCurrentTool(tool::Select);
    // The shared corner (40, 20) in metres.
    click(f.view, f.px(0.04, 0.02));
    ASSERT_TRUE(f.view.HasCurrentNode());
    pressDelete(f.view);
    // Back to metres, so that the rings can be compared with the corners the squares were built
    // from.
    f.map().SetNumericCoordSys(CoordSys::NonEarth(unit::Meter, Rectangle(-10000, -10000, 10000, 10000)));
    EXPECT_FALSE(ring(l, a).contains(Point(40, 20)));
    EXPECT_FALSE(ring(l, b).contains(Point(40, 20)));
    // Guards the two checks above: rings read in the wrong unit would contain neither point and
    // let them pass for nothing.
    EXPECT_TRUE(ring(l, b).contains(Point(40, 40)));
}
