// The selection and view commands of a map window, triggered through the main window's and the
// map window's actions on real tables, with the selections and the view read back.
#include "app/MapCommandsFixture.h"
#include "engine/geometry/Rectangle.h"

#include <QWheelEvent>

using namespace mapcommands;

namespace {

class SelectionView : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        // "top": two squares and a symbol; "low": one square.
        Top = MakeTable(QStringLiteral("top"), {{Square(0, 0, 10)}, {Square(100, 100, 10)}, {{{500, 500}}}});
        Low = MakeTable(QStringLiteral("low"), {{Square(200, 0, 20)}});
    }
    int Selected(const QString& Name) { return Layer(Name).Selection().Count(); }
    // Sends a real wheel turn to the map view.
    void Wheel(int Delta)
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, W->Map1->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(W->Map1, &event);
    }
    QString Top, Low;
};

} // namespace

TEST_F(SelectionView, SelectAllClearAndInvertOverEveryLayer)
{
    ASSERT_NE(Open({Top, Low}), nullptr);
    ASSERT_EQ(W->CountDataLayers(), 2);

    // Invert with nothing selected selects everything.
    Trigger("ACT_SELECT_INVERT");
    EXPECT_EQ(Selected("top"), 3);
    EXPECT_EQ(Selected("low"), 1);
    // The later file lies on top: its selection is the window's.
    EXPECT_EQ(W->FSelectionLayerName, QStringLiteral("low"));
    EXPECT_EQ(W->FSelCount, 1);

    Select(QStringLiteral("top"), {2});
    Trigger("ACT_SELECT_INVERT");
    EXPECT_EQ(Selected("top"), 2);
    EXPECT_FALSE(Layer("top").Selection().Contains(Layer("top").GetFeatureByID(2)));
    EXPECT_EQ(Selected("low"), 0);

    // Clearing every layer also clears hidden and non-selectable layers.
    Trigger("ACT_SELECT_ALL");
    EXPECT_EQ(Selected("top"), 3);
    EXPECT_EQ(Selected("low"), 1);
    Layer("low").SetVisible(false);
    Layer("top").SetSelectable(false);
    Trigger("ACT_SELECT_NONE");
    EXPECT_EQ(Selected("top"), 0);
    EXPECT_EQ(Selected("low"), 0);
    EXPECT_EQ(W->FSelectionLayerName, QStringLiteral("(нет)"));

    // Select all and invert skip layers that do not take part.
    Trigger("ACT_SELECT_ALL");
    EXPECT_EQ(Selected("top"), 0);
    EXPECT_EQ(Selected("low"), 0);

    // A list clears only its listed layers that take part.
    Layer("low").SetVisible(true);
    Layer("top").SetSelectable(true);
    Select(QStringLiteral("top"), {1});
    Select(QStringLiteral("low"), {1});
    Layer("top").SetVisible(false);
    EXPECT_TRUE(W->LayerFrameSelection({Record("top"), Record("low")}, 2));
    EXPECT_EQ(Selected("top"), 1);
    EXPECT_EQ(Selected("low"), 0);
    Layer("top").SetVisible(true);
    W->LayerFrameSelection({Record("low")}, 1);
    EXPECT_EQ(Selected("top"), 1);
    EXPECT_EQ(Selected("low"), 1);
}

TEST_F(SelectionView, SelectionSetOnlyRefreshesTheSelectionState)
{
    ASSERT_NE(Open({Top, Low}), nullptr);
    // A selection made while the window did not look: the state is stale until refreshed.
    W->FBusy = true;
    Layer("low").Selection().SelectAll();
    W->FBusy = false;
    EXPECT_EQ(W->FSelCount, 0);
    QAction* selectable = Form->Action(QStringLiteral("ACT_MAPINFO_SELECTABLE"));
    const QString before = selectable->text();
    ASSERT_NE(before, QStringLiteral("low"));
    Trigger("ACT_SELECTSET");
    // The main window heard of it (WM_MAP_SELECTION_CHANGED): its status item names the layer.
    EXPECT_EQ(selectable->text(), QStringLiteral("low"));
    EXPECT_EQ(W->FSelectionLayerName, QStringLiteral("low"));
    EXPECT_EQ(W->FSelCount, 1);
    EXPECT_EQ(Selected("top"), 0);
    EXPECT_EQ(Selected("low"), 1);
}

TEST_F(SelectionView, FindSelectionShowsTheUnionOfTheSelectedExtents)
{
    ASSERT_NE(Open({Top, Low}), nullptr);
    engine::Map& map = Map();
    map.ZoomTo(50, 1000, 1000);

    // Nothing selected: the view and the previous-view memory stay.
    W->FPrevZoom = -1;
    Trigger("ACT_SELECT_SHOW");
    EXPECT_EQ(map.Zoom(), 50);
    EXPECT_EQ(map.CenterX(), 1000);
    EXPECT_EQ(W->FPrevZoom, -1);

    // Two layers: the view covers both extents (0..10 and 200..220).
    Select(QStringLiteral("top"), {1});
    Select(QStringLiteral("low"), {1});
    Trigger("ACT_SELECT_SHOW");
    const engine::Rectangle b = map.Bounds();
    EXPECT_LE(b.XMin, 0);
    EXPECT_GE(b.XMax, 220);
    EXPECT_LE(b.YMin, 0);
    EXPECT_GE(b.YMax, 20);
    EXPECT_NEAR(map.CenterX(), 110, 1e-6);
    EXPECT_LT(map.Zoom(), 300);
    EXPECT_EQ(W->FPrevZoom, 50);
    EXPECT_EQ(W->FPrevCenterX, 1000);

    // Under the zoom lock only the centre moves, to the middle of the union.
    map.ZoomTo(50, 1000, 1000);
    Trigger("ACT_TOOL_ZOOM_LOCK");
    ASSERT_NE(W->FLockedScale, -1);
    Trigger("ACT_SELECT_SHOW");
    EXPECT_NEAR(map.Zoom(), 50, 1e-9);
    EXPECT_NEAR(map.CenterX(), 110, 1e-6);
    EXPECT_NEAR(map.CenterY(), 10, 1e-6);
    Trigger("ACT_TOOL_ZOOM_LOCK");
    ASSERT_EQ(W->FLockedScale, -1);

    // One selected point only re-centres.
    Trigger("ACT_SELECT_NONE");
    Select(QStringLiteral("top"), {3});
    map.ZoomTo(50, 1000, 1000);
    Trigger("ACT_SELECT_SHOW");
    EXPECT_NEAR(map.Zoom(), 50, 1e-9);
    EXPECT_NEAR(map.CenterX(), 500, 1e-6);
    EXPECT_NEAR(map.CenterY(), 500, 1e-6);
}

TEST_F(SelectionView, ZoomInStopsAtTenMillimetresAndThePreviousViewToggles)
{
    ASSERT_NE(Open({Top}), nullptr);
    engine::Map& map = Map();
    map.ZoomTo(100, 5, 5);
    double last = map.Zoom();
    for (int i = 0; i < 20; ++i) {
        TriggerWindow("ACT_ZOOMIN");
        EXPECT_LE(map.Zoom(), last);
        last = map.Zoom();
    }
    EXPECT_NEAR(map.Zoom(), 0.01, 1e-12);
    EXPECT_NEAR(map.CenterX(), 5, 1e-9);
    TriggerWindow("ACT_ZOOMOUT");
    EXPECT_NEAR(map.Zoom(), 0.02, 1e-12);

    // A rectangle of width 0 changes nothing and remembers nothing.
    map.ZoomTo(40, 20, 30);
    W->FPrevZoom = -1;
    TViewChangeRequest flat;
    flat.UseRect = true;
    flat.X1 = 10;
    flat.X2 = 10;
    flat.Y1 = 0;
    flat.Y2 = 50;
    EXPECT_FALSE(W->ChangeView(flat));
    EXPECT_EQ(map.Zoom(), 40);
    EXPECT_EQ(W->FPrevZoom, -1);
    // Before any view change "Показать как было" does nothing.
    Trigger("ACT_MAP_VIEW_LAST");
    EXPECT_EQ(map.Zoom(), 40);

    // A rectangle that fits: the whole rectangle shows, centred.
    TViewChangeRequest rect;
    rect.UseRect = true;
    rect.X1 = 0;
    rect.Y1 = 0;
    rect.X2 = 200;
    rect.Y2 = 100;
    ASSERT_TRUE(W->ChangeView(rect));
    const engine::Rectangle b = map.Bounds();
    EXPECT_LE(b.XMin, 1e-6);
    EXPECT_GE(b.XMax, 200 - 1e-6);
    EXPECT_LE(b.YMin, 1e-6);
    EXPECT_GE(b.YMax, 100 - 1e-6);
    EXPECT_NEAR(map.CenterX(), 100, 1e-9);
    EXPECT_NEAR(map.CenterY(), 50, 1e-9);
    const double fitted = map.Zoom();

    // Twice "Показать как было": back, then here again.
    Trigger("ACT_MAP_VIEW_LAST");
    EXPECT_NEAR(map.Zoom(), 40, 1e-9);
    EXPECT_NEAR(map.CenterX(), 20, 1e-9);
    EXPECT_NEAR(map.CenterY(), 30, 1e-9);
    Trigger("ACT_MAP_VIEW_LAST");
    EXPECT_NEAR(map.Zoom(), fitted, 1e-9);
    EXPECT_NEAR(map.CenterX(), 100, 1e-9);
}

TEST_F(SelectionView, FixedScalesAndTheZoomLock)
{
    ASSERT_NE(Open({Top, Low}), nullptr);
    engine::Map& map = Map();
    // A paper width of 20 cm.
    map.SetDpi(map.Width() * 2.54 / 20);
    ASSERT_NEAR(map.PaperWidth(), 20, 1e-9);
    map.ZoomTo(300, 50, 60);
    Trigger("ACT_ZOOMTO_500");
    EXPECT_NEAR(map.Zoom(), 100, 1e-9);
    EXPECT_EQ(map.MapUnit(), engine::unit::Meter);
    EXPECT_EQ(W->GetScaleText(), QStringLiteral("1см = 5.0000 м"));
    EXPECT_EQ(W->FPrevZoom, 300);
    // The scale is in metres whatever the map's unit; the unit comes back.
    map.SetMapUnit(engine::unit::Kilometer);
    Trigger("ACT_ZOOMTO_1000");
    EXPECT_EQ(map.MapUnit(), engine::unit::Kilometer);
    EXPECT_NEAR(map.Zoom(), 0.2, 1e-12);
    map.SetMapUnit(engine::unit::Meter);

    map.ZoomTo(100, 50, 60);
    Trigger("ACT_TOOL_ZOOM_LOCK");
    ASSERT_NEAR(W->FLockedScale, 5, 1e-9);
    EXPECT_EQ(map.MouseWheelSupport(), 1);
    W->FPrevZoom = 30;
    W->FPrevCenterX = 0;
    W->FPrevCenterY = 0;
    TriggerWindow("ACT_ZOOMIN");
    TriggerWindow("ACT_ZOOMOUT");
    Trigger("ACT_MAP_VIEW_LAST");
    Wheel(120);
    Wheel(-120);
    W->Map1->SetCurrentTool(mtZoomIn);
    CurrentMapTool = mtZoomIn;
    drawtest::Press(W->Map1, QPoint(100, 100));
    drawtest::Release(W->Map1, QPoint(100, 100));
    EXPECT_NEAR(map.Zoom(), 100, 1e-9);
    EXPECT_NEAR(map.CenterX(), 50, 1e-9);
    EXPECT_NEAR(map.CenterY(), 60, 1e-9);
    // The whole-layer command warns.
    Messages.Clear();
    EXPECT_FALSE(W->ShowWholeLayer(Record("low")));
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning)[0].Text,
              QStringLiteral("Масштаб зафиксирован."));
    EXPECT_NEAR(map.Zoom(), 100, 1e-9);
    // A fixed scale still works and becomes the locked scale.
    Trigger("ACT_ZOOMTO_2000");
    EXPECT_NEAR(map.Zoom(), 400, 1e-9);
    EXPECT_NEAR(W->FLockedScale, 20, 1e-9);

    // Unlocked, the wheel zooms through the window, once per turn.
    Trigger("ACT_TOOL_ZOOM_LOCK");
    EXPECT_EQ(W->FLockedScale, -1);
    EXPECT_EQ(map.MouseWheelSupport(), 3);
    Wheel(120);
    EXPECT_NEAR(map.Zoom(), 200, 1e-9);
    Wheel(-120);
    EXPECT_NEAR(map.Zoom(), 400, 1e-9);

    // The whole layer: its objects in view.
    EXPECT_TRUE(W->ShowWholeLayer(Record("low")));
    const engine::Rectangle b = map.Bounds();
    EXPECT_LE(b.XMin, 200);
    EXPECT_GE(b.XMax, 220);
    EXPECT_NEAR(map.CenterX(), 210, 1e-6);
    EXPECT_LT(map.Zoom(), 60);
    EXPECT_NEAR(W->FPrevZoom, 400, 1e-9);
}
