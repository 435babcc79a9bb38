// The map window's reactions outside object drawing: tool and style broadcasts, selection and
// view events of the view, scroll bars and arrow keys, the Tab walk through the objects under the
// cursor, and the label hit tests of a double click and the Delete key.
#include "app/MainMapTestUtil.h"
#include "common/WidgetInput.h"

#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "app/mapwindow/RasterLayer.h"
#include "engine/view/Labels.h"
#include "engine/view/MapView.h"
#include "platform/RecordingMessageService.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace mainmaptest;

namespace {
const QString NoLayer = QStringLiteral("(нет)");

struct ToolScope {
    int Saved = CurrentMapTool;
    ~ToolScope() { CurrentMapTool = Saved; }
};

// A map window that also records the messages it sends to itself.
class RecordingMapWindow : public TFormMainMap {
public:
    using TFormMainMap::TFormMainMap;
    QList<Received> Own;
    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override
    {
        Own.append({Msg, WParam, LParam, QString()});
        if (Msg == WM_MAP_OBJECT_EVENT)
            return 1; // the object process is not part of these tests
        return TFormMainMap::HandleWindowMessage(Msg, WParam, LParam);
    }
};

// Two data layers: "верхний" on top with two squares at the cursor and one far away, "нижний"
// below with one square at the cursor (each layer's first square is (10, 10)-(110, 110)).
struct PickWindow {
    CacheScope cache;
    MainStandIn main;
    RecordingMapWindow w{&main};
    TMapXLayer* lower = nullptr;
    TMapXLayer* upper = nullptr;
    engine::Feature lower1, upper1, upper2, upperFar;

    PickWindow()
    {
        lower = AddMemoryLayer(w, QStringLiteral("нижний"));
        upper = AddMemoryLayer(w, QStringLiteral("верхний"));
        engine::Map& map = w.Map();
        lower1 = lower->Layer->AllFeatures().Item(1);
        upper1 = upper->Layer->AllFeatures().Item(1);
        upper2 = upper->Layer->AddFeature(Square(map, 40, 40, 20, 0x0000FF));
        upperFar = upper->Layer->AddFeature(Square(map, 500, 500, 20, 0x0000FF));
        w.InitAfterOpen();
        w.FCursorX = 50;
        w.FCursorY = 50;
        main.Log.clear();
    }
    // "layer:key" of the one selected object, "" when none, "many" otherwise.
    QString Selected() const
    {
        QString result;
        int count = 0;
        for (const auto& layer : w.Map().Layers())
            for (int i = 1; i <= layer->Selection().Count(); ++i) {
                result = layer->Name() + QLatin1Char(':') +
                         QString::number(layer->Selection().Item(i).FeatureKey());
                ++count;
            }
        return count > 1 ? QStringLiteral("many") : result;
    }
    static QString Id(const QString& Layer, const engine::Feature& F)
    {
        return Layer + QLatin1Char(':') + QString::number(F.FeatureKey());
    }
    void Tab() { w.Action(QStringLiteral("ACT_SELECT_DRILL"))->trigger(); }
};
} // namespace

TEST(MainMapEvents, TabWalksAllObjectsUnderTheCursorAcrossLayersAndWraps)
{
    PickWindow p;
    const QString up1 = PickWindow::Id(QStringLiteral("верхний"), p.upper1);
    const QString up2 = PickWindow::Id(QStringLiteral("верхний"), p.upper2);
    const QString low1 = PickWindow::Id(QStringLiteral("нижний"), p.lower1);
    ASSERT_EQ(p.Selected(), QString());
    const QStringList expected{up1, up2, low1, up1, up2, low1};
    QStringList walked;
    for (int i = 0; i < expected.size(); ++i) {
        p.Tab();
        walked << p.Selected();
        // The view's selection event refreshed the summary and told the main window.
        EXPECT_EQ(p.w.GetSelectedLayerName(), walked.last().section(QLatin1Char(':'), 0, 0));
    }
    EXPECT_EQ(walked, expected);
    EXPECT_GE(p.main.Count(WM_MAP_SELECTION_CHANGED), expected.size());
}

TEST(MainMapEvents, TabWithASelectionElsewhereSelectsTheFirstObjectUnderTheCursor)
{
    // Elsewhere in a layer that also has objects under the cursor.
    {
        PickWindow p;
        p.upper->Layer->Selection().Replace(p.upperFar);
        p.w.UpdateSelectionInfo(true);
        p.Tab();
        EXPECT_EQ(p.Selected(), PickWindow::Id(QStringLiteral("верхний"), p.upper1));
    }
    // In a layer with nothing under the cursor.
    {
        PickWindow p;
        TMapXLayer* third = AddMemoryLayer(p.w, QStringLiteral("третий"));
        third->Layer->DeleteFeature(third->Layer->AllFeatures().Item(1)); // nothing under the cursor
        engine::Feature far = third->Layer->AddFeature(Square(p.w.Map(), 700, 700, 10, 0x00FF00));
        third->Layer->Selection().Replace(far);
        p.w.UpdateSelectionInfo(true);
        ASSERT_EQ(p.w.GetSelectedLayerName(), QStringLiteral("третий"));
        p.Tab();
        EXPECT_EQ(p.Selected(), PickWindow::Id(QStringLiteral("верхний"), p.upper1));
    }
}

TEST(MainMapEvents, TabSkipsHiddenLayersAndClearsOverAnEmptySpot)
{
    PickWindow p;
    p.upper->Layer->SetVisible(false);
    p.Tab();
    EXPECT_EQ(p.Selected(), PickWindow::Id(QStringLiteral("нижний"), p.lower1));
    p.Tab(); // the only object: the walk wraps to it again
    EXPECT_EQ(p.Selected(), PickWindow::Id(QStringLiteral("нижний"), p.lower1));

    p.upper->Layer->SetVisible(true);
    p.upper->Layer->Selection().Add(p.upperFar);
    p.w.FCursorX = 5000;
    p.w.FCursorY = 5000;
    p.Tab();
    EXPECT_EQ(p.Selected(), QString());
    EXPECT_EQ(p.w.GetSelectedLayerName(), NoLayer);
}

TEST(MainMapEvents, SelectionEventIgnoredWhileBusyAndResumesAWaitingOperation)
{
    PickWindow p;
    p.w.FBusy = true;
    p.upper->Layer->Selection().Replace(p.upper1);
    EXPECT_EQ(p.w.GetSelectedLayerName(), NoLayer);
    EXPECT_EQ(p.main.Count(WM_MAP_SELECTION_CHANGED), 0);
    EXPECT_FALSE(p.w.TimerSelectionWaiting->isActive());

    p.w.FBusy = false;
    p.w.FWaitSelection = true;
    p.upper->Layer->Selection().Replace(p.upper2);
    EXPECT_EQ(p.w.GetSelectedLayerName(), QStringLiteral("верхний"));
    EXPECT_EQ(p.main.Count(WM_MAP_SELECTION_CHANGED), 1);
    EXPECT_TRUE(p.w.TimerSelectionWaiting->isActive());
}

TEST(MainMapEvents, ToolBroadcastSetsTheToolCancelsTheObjectAndSyncsEditing)
{
    ToolScope tool;
    PickWindow p;
    ASSERT_TRUE(p.w.SetEditableLayer(QStringLiteral("нижний"), 0, false));
    engine::Layer& lower = *p.lower->Layer;

    CurrentMapTool = mtPan;
    p.w.Own.clear();
    EXPECT_EQ(SendWindowMessage(&p.w, WM_CHILD_TOOL_CHANGED, 0, 0), 1);
    EXPECT_EQ(p.w.Map1->CurrentTool(), mtPan);
    int cancels = 0;
    for (const Received& r : p.w.Own)
        if (r.Msg == WM_MAP_OBJECT_EVENT) {
            EXPECT_EQ(r.LParam, 4);
            EXPECT_EQ(r.WParam, MessageParam(static_cast<TFormMainMap*>(&p.w)));
            ++cancels;
        }
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(lower.Editable());
    EXPECT_TRUE(p.lower->GetEditable()); // still the editable layer of the window

    for (int t : {1007, 1008, 1009, 1010}) {
        CurrentMapTool = mtPan;
        SendWindowMessage(&p.w, WM_CHILD_TOOL_CHANGED, 0, 0);
        CurrentMapTool = t;
        SendWindowMessage(&p.w, WM_CHILD_TOOL_CHANGED, 0, 0);
        EXPECT_TRUE(lower.Editable()) << t;
        EXPECT_EQ(p.w.Map1->CurrentTool(), t);
    }
    EXPECT_TRUE(p.w.Map().AutoRedraw());
}

TEST(MainMapEvents, StyleBroadcastSetsTheDefaultStyle)
{
    PickWindow p;
    const engine::Style saved = CurrentStyle;
    CurrentStyle.SetRegionColor(0x00ABCD);
    EXPECT_EQ(SendWindowMessage(&p.w, WM_CHILD_STYLE_CHANGED, 0, 0), 1);
    const qint32 colour = p.w.Map().DefaultStyle().RegionColor();
    CurrentStyle = saved;
    EXPECT_EQ(colour, 0x00ABCD);
}

TEST(MainMapEvents, ViewChangeIsReportedOnlyWhenAskedAndNotWhileBusy)
{
    PickWindow p;
    p.w.FRasterLayer = new TMapXRasterLayer(p.w.Map(), &p.w);
    engine::Map& map = p.w.Map();

    map.ZoomTo(map.Zoom(), 100, 100);
    EXPECT_EQ(p.main.Count(WM_MAP_VIEW_CHANGED), 0);
    EXPECT_TRUE(p.w.FRasterLayer->TimerActive());

    p.w.FRasterLayer->Stop();
    // The scheduled cycle runs and, finding no rasters, ends its timer.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !p.w.FRasterLayer->TimerActive(); }));
    p.w.FReportViewChange = true;
    p.w.FBusy = true;
    map.ZoomTo(map.Zoom(), 200, 100);
    EXPECT_EQ(p.main.Count(WM_MAP_VIEW_CHANGED), 0);
    EXPECT_FALSE(p.w.FRasterLayer->TimerActive());

    p.w.FBusy = false;
    map.ZoomTo(map.Zoom(), 300, 100);
    ASSERT_EQ(p.main.Count(WM_MAP_VIEW_CHANGED), 1);
    EXPECT_EQ(p.main.Of(WM_MAP_VIEW_CHANGED).first().WParam, MessageParam(static_cast<TFormMainMap*>(&p.w)));
    EXPECT_TRUE(p.w.FRasterLayer->TimerActive());
}

TEST(MainMapEvents, ScrollBarsPanAndRememberThePreviousView)
{
    PickWindow p;
    engine::Map& map = p.w.Map();
    map.SetSize(250, 200);
    map.ZoomTo(250, 1000, 2000); // one metre per pixel; a line is 10 pixels
    int pos = 100;
    p.w.ScrollBarHorScroll(1, pos);
    EXPECT_NEAR(map.CenterX(), 1010, 1e-6);
    EXPECT_NEAR(p.w.FPrevCenterX, 1000, 1e-6);
    EXPECT_NEAR(p.w.FPrevZoom, 250, 1e-6);
    EXPECT_TRUE(p.w.FScrolling);
    p.w.ScrollBarVerScroll(2, pos); // page up: half the width
    EXPECT_NEAR(map.CenterY(), 2125, 1e-6);
    EXPECT_NEAR(p.w.FPrevCenterY, 2000, 1e-6);

    // The end of scrolling saves no view and puts the thumb back in the middle.
    pos = 100;
    p.w.ScrollBarVerScroll(8, pos);
    EXPECT_FALSE(p.w.FScrolling);
    EXPECT_EQ(pos, 50);
    EXPECT_NEAR(p.w.FPrevCenterY, 2000, 1e-6);

    // Busy: nothing moves.
    p.w.FBusy = true;
    p.w.ScrollBarHorScroll(1, pos);
    EXPECT_NEAR(map.CenterX(), 1010, 1e-6);
    p.w.FBusy = false;

    // The bar itself: a line step to the left.
    p.w.ScrollBarHor->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_NEAR(map.CenterX(), 1000, 1e-6);
    EXPECT_TRUE(p.w.FScrolling);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p.w.ScrollBarHor, &release);
    EXPECT_FALSE(p.w.FScrolling);
    EXPECT_EQ(p.w.ScrollBarHor->value(), 50);
}

TEST(MainMapEvents, ArrowKeysPanOnlyTheActiveWindowWithoutModifiers)
{
    PickWindow p;
    RecordingMapWindow other(&p.main);
    for (TFormMainMap* w : {static_cast<TFormMainMap*>(&p.w), static_cast<TFormMainMap*>(&other)}) {
        w->resize(300, 300);
        w->show();
        w->Map().ZoomTo(w->Map().Width(), 0, 0); // one unit per pixel
    }
    // Showing a window queues the platform's activation of it: let those arrive first, so that none
    // comes after the activation below.
    QCoreApplication::processEvents();
    const int line = qRound(p.w.Map().Width() / 25.0);

    struct KeyCase {
        Qt::Key Key;
        double Dx, Dy;
    };
    const KeyCase arrows[] = {
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, 1}, {Qt::Key_Down, 0, -1}};
    // Each window in turn is the active one and takes the keys; the other stays where it is.
    for (RecordingMapWindow* active : {&p.w, &other}) {
        RecordingMapWindow* idle = active == &p.w ? &other : &p.w;
        SCOPED_TRACE(active == &p.w ? "first active" : "second active");
        QApplication::setActiveWindow(active);
        active->Map1->setFocus();
        ASSERT_TRUE(active->isActiveWindow());
        ASSERT_EQ(QApplication::focusWidget(), active->Map1);
        ASSERT_TRUE(active->IsActiveForm());
        ASSERT_FALSE(idle->IsActiveForm());
        const double idleX = idle->Map().CenterX(), idleY = idle->Map().CenterY();
        for (const KeyCase& k : arrows) {
            const double x = active->Map().CenterX(), y = active->Map().CenterY();
            // Sent to either window's view: the application-wide handler pans the active window.
            for (RecordingMapWindow* target : {active, idle}) {
                QKeyEvent press(QEvent::KeyPress, k.Key, Qt::NoModifier);
                QApplication::sendEvent(target->Map1, &press);
            }
            EXPECT_NEAR(active->Map().CenterX() - x, 2 * k.Dx * line, 1e-6) << k.Key;
            EXPECT_NEAR(active->Map().CenterY() - y, 2 * k.Dy * line, 1e-6) << k.Key;
        }
        EXPECT_NEAR(idle->Map().CenterX(), idleX, 1e-9);
        EXPECT_NEAR(idle->Map().CenterY(), idleY, 1e-9);
    }

    // With Shift, Ctrl or Alt the arrows do not pan; other keys never do.
    const double x = other.Map().CenterX(), y = other.Map().CenterY();
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, m);
        QApplication::sendEvent(other.Map1, &press);
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(other.Map1, &letter);
    EXPECT_NEAR(other.Map().CenterX(), x, 1e-9);
    EXPECT_NEAR(other.Map().CenterY(), y, 1e-9);
}

TEST(MainMapEvents, DoubleClickFindsTheFirstSelectedLabel)
{
    PickWindow p;
    engine::Map& map = p.w.Map();
    // Labels belong to data layers with datasets only.
    map.Datasets().Add(6, *p.upper->Layer, QStringLiteral("верхний"));
    map.Datasets().Add(6, *p.lower->Layer, QStringLiteral("нижний"));
    engine::Labels& upperLabels = engine::Labels::Of(*p.upper->Layer);
    engine::Labels& lowerLabels = engine::Labels::Of(*p.lower->Layer);
    engine::Label l;
    l.SetCaption(QStringLiteral("а"));
    upperLabels.Add(l);
    l.SetCaption(QStringLiteral("б"));
    lowerLabels.Add(l);
    l.SetCaption(QStringLiteral("в"));
    lowerLabels.Add(l);

    bool handled = false;
    p.w.FindSelectedLabel(handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(p.w.FHitLabel.Get(), nullptr);
    EXPECT_FALSE(p.w.TimerLabelDlg->isActive());

    lowerLabels.Item(2).SetSelected(true);
    p.w.FindSelectedLabel(handled);
    EXPECT_TRUE(handled);
    ASSERT_NE(p.w.FHitLabel.Get(), nullptr);
    EXPECT_EQ(p.w.FHitLabel.Get()->Caption(), QStringLiteral("в"));
    EXPECT_TRUE(p.w.TimerLabelDlg->isActive());

    // The one of the upper layer comes first.
    upperLabels.Item(1).SetSelected(true);
    handled = false;
    p.w.FindSelectedLabel(handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(p.w.FHitLabel.Get()->Caption(), QStringLiteral("а"));

    // A label that is gone is no longer found through the kept reference.
    upperLabels.Remove(1);
    EXPECT_EQ(p.w.FHitLabel.Get(), nullptr);

    // A layer without a dataset has no labels to hit.
    PickWindow q;
    engine::Labels& bare = engine::Labels::Of(*q.upper->Layer);
    l.SetSelected(true);
    bare.Add(l);
    handled = false;
    q.w.FindSelectedLabel(handled);
    EXPECT_FALSE(handled);
}

TEST(MainMapEvents, DeleteKeyClearsSelectedAndEditedLabels)
{
    PickWindow p;
    p.w.Map().Datasets().Add(6, *p.upper->Layer, QStringLiteral("верхний"));
    engine::Labels& labels = engine::Labels::Of(*p.upper->Layer);
    engine::Label l;
    l.SetSelected(true);
    l.SetEditing(true);
    labels.Add(l);
    engine::Label plain;
    plain.SetEditing(true); // editing without selection is left alone
    labels.Add(plain);
    p.w.ClearLabelSelection();
    EXPECT_FALSE(labels.Item(1).Selected());
    EXPECT_FALSE(labels.Item(1).Editing());
    EXPECT_TRUE(labels.Item(2).Editing());
}

TEST(MainMapEvents, ThemeLegendCountsDataLayersAndHitsNothingWithoutThemes)
{
    PickWindow p;
    p.w.Map().Datasets().Add(6, *p.upper->Layer, QStringLiteral("верхний"));
    p.w.Map().Datasets().Add(6, *p.lower->Layer, QStringLiteral("нижний"));
    p.w.FThemeLayerIndex = 7;
    p.w.FThemeIndex = 7;
    bool handled = false;
    p.w.HitThemeLegend(handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(p.w.FThemeLayerIndex, 2);
    EXPECT_EQ(p.w.FThemeIndex, 0);
    EXPECT_FALSE(p.w.TimerThemeDlg->isActive());
}

TEST(MainMapEvents, ThemeLegendHitIsStrictlyInsideTheBox)
{
    PickWindow p;
    p.w.Map().Datasets().Add(6, *p.upper->Layer, QStringLiteral("верхний"));
    engine::Dataset& lower = p.w.Map().Datasets().Add(6, *p.lower->Layer, QStringLiteral("нижний"));
    lower.Themes().Add(5, QStringLiteral("id"), QStringLiteral("по номерам"));
    lower.Themes().Item(1).Legend().SetBox(100, 100, 50, 40);
    struct Case {
        float X, Y;
        bool Hit;
    } cases[] = {{120, 110, true}, {100, 110, false}, {150, 110, false}, {120, 140, false}, {149, 139, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        p.w.TimerThemeDlg->stop();
        p.w.FClickX = c.X;
        p.w.FClickY = c.Y;
        bool handled = false;
        p.w.HitThemeLegend(handled);
        EXPECT_EQ(handled, c.Hit);
        EXPECT_EQ(p.w.TimerThemeDlg->isActive(), c.Hit);
        if (c.Hit) {
            EXPECT_EQ(p.w.FThemeLayerIndex, 2); // the second data layer from the top
            EXPECT_EQ(p.w.FThemeIndex, 1);
        }
    }
    p.w.TimerThemeDlg->stop();
}
