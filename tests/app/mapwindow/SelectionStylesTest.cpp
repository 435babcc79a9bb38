// The style commands of the main window on the selection of a real map window: "Стиль линии",
// "Стиль заливки", "Стиль текста", "Изменить стиль" and "Задать угол поворота текста", the
// pickers answered through the engine's dialog runner, the styles read back through GDAL.
#include "app/ObjectTestUtil.h"
#include "core/gui/TFormWait.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QTimer>

using namespace objecttest;

namespace {

// Runs the style commands on selected objects and compares the style text GDAL reads from the
// table before and after. A test writes objects, opens and selects them, and triggers a command
// while ColourAnswer stands in for the user: it notes which picker opened and with what colour,
// then sets another. Engine colours hold red in the low byte, so 0x0000FF is read back as
// "#ff0000" and 0xFF0000 as "#0000ff". Object keys start at 1 and style lists at 0, so key 3 is
// entry 2.
class SelectionStyles : public ObjectCommands {
protected:
    // Answers the style pickers: records their names and gives the "Color" button Colour.
    engine::DialogRunner ColourAnswer(qint32 Colour)
    {
        // The runner writes to the fixture through the captured this, so the records outlive the
        // scope that answered the dialog.
        return [this, Colour](QDialog& D) {
            Pickers << D.objectName();
            auto* colour = D.findChild<engine::ColorButton*>(QStringLiteral("Color"));
            // A dialog without that button is still recorded by name but gets cancelled, and adds
            // nothing to PickerStart.
            if (!colour)
                return int(QDialog::Rejected);
            // Read before SetValue, so this is the colour the command opened the picker with.
            PickerStart << colour->Value();
            colour->SetValue(Colour);
            return int(QDialog::Accepted);
        };
    }
    QStringList StyleTexts(const QString& Name)
    {
        QStringList texts;
        // Lower case makes the comparisons with "fc:#ff0000" independent of how the hex digits are
        // written.
        for (const GdalObject& o : Objects(Name))
            texts << o.Style.toLower();
        return texts;
    }
    static engine::Style Filled(qint32 Colour)
    {
        engine::Style s;
        s.SetRegionPattern(2);
        s.SetRegionColor(Colour);
        return s;
    }
    static engine::Style Turned(int Angle)
    {
        engine::Style s;
        s.SetTextRotation(Angle);
        return s;
    }
    QList<engine::Point> Square(double X) { return mapcommands::Square(X, 0, 50); }

    // Both lists grow with each answered dialog. A test that triggers several commands clears them
    // in between to see what one command opened.
    QStringList Pickers;
    QList<qint32> PickerStart;
};

} // namespace

TEST_F(SelectionStyles, EditStyleGivesTheFirstObjectsStyleToItsTypeOnly)
{
    engine::Features objects;
    // The two regions start with different fills, and neither has the colour that will be picked,
    // so a region that was skipped would show.
    objects.Add(Region({Square(0)}, Filled(0x00FF00)));
    objects.Add(Line({{0, 100}, {50, 150}}));
    objects.Add(Region({Square(100)}, Filled(0x00FFFF)));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), objects)}), nullptr);
    const QStringList before = StyleTexts(QStringLiteral("plots"));
    ASSERT_EQ(before.size(), 3);
    Select(QStringLiteral("plots"), {1, 2, 3});
    DialogRunnerScope runner(ColourAnswer(0x0000FF));
    Trigger("ACT_STYLE_EDIT");
    EXPECT_EQ(Pickers, QStringList{QStringLiteral("RegionStyleDlg")});
    // The picker starts from the fill of the first selected object and not from that of the other
    // region.
    EXPECT_EQ(PickerStart, QList<qint32>{0x00FF00});
    // The test did not make any layer editable, so the command itself has switched editing on for
    // the layer of the selection.
    EXPECT_EQ(W->GetEditableLayerName(), QStringLiteral("plots"));
    const QStringList after = StyleTexts(QStringLiteral("plots"));
    ASSERT_EQ(after.size(), 3);
    EXPECT_TRUE(after[0].contains(QStringLiteral("fc:#ff0000"))) << after[0].toStdString();
    EXPECT_TRUE(after[2].contains(QStringLiteral("fc:#ff0000"))) << after[2].toStdString();
    // The line was selected too, but the style goes to objects of the first one's type, here the
    // regions.
    EXPECT_EQ(after[1], before[1]);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(SelectionStyles, PartCommandsChangeOnlyTheirKindAndOnlyInTheEditableLayer)
{
    engine::Features plots;
    plots.Add(Region({Square(0)}, Filled(0x00FF00)));
    plots.Add(Region({Square(100)}, Filled(0x00FFFF)));
    engine::Features roads;
    roads.Add(Line({{0, 300}, {100, 300}}));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), plots), Write(QStringLiteral("roads"), roads)}), nullptr);
    W->MakeLayerEditable(QStringLiteral("plots"));
    Select(QStringLiteral("plots"), {1, 2});
    const QStringList before = StyleTexts(QStringLiteral("plots"));

    // "Стиль линии" with regions only: the picker opens on the current line, no region changes.
    CurrentStyle.SetLineColor(0x123456);
    {
        DialogRunnerScope runner(ColourAnswer(0x0000FF));
        Trigger("ACT_STYLE_LINE");
    }
    EXPECT_EQ(Pickers, QStringList{QStringLiteral("LineStyleDlg")});
    EXPECT_EQ(PickerStart, QList<qint32>{0x123456});
    EXPECT_EQ(CurrentStyle.LineColor(), 0x0000FF);
    EXPECT_EQ(StyleTexts(QStringLiteral("plots")), before);
    // A direct call returns false as well when the selection holds nothing the style applies to.
    EXPECT_FALSE(W->ApplyStyleToSelection(1, CurrentStyle));

    // "Стиль заливки": takes the first region's fill, gives the new one to both regions.
    Pickers.clear();
    PickerStart.clear();
    {
        DialogRunnerScope runner(ColourAnswer(0xFF0000));
        Trigger("ACT_STYLE_REGION");
    }
    // Once a region is selected in the editable layer, the picker starts from that region's fill
    // and not from CurrentStyle.
    EXPECT_EQ(PickerStart, QList<qint32>{0x00FF00});
    for (const QString& style : StyleTexts(QStringLiteral("plots")))
        EXPECT_TRUE(style.contains(QStringLiteral("fc:#0000ff"))) << style.toStdString();

    // The selection in a layer that is not the editable one: CurrentStyle changes, no object.
    Layer(QStringLiteral("plots")).Selection().ClearSelection();
    Select(QStringLiteral("roads"), {1});
    const QStringList roadsBefore = StyleTexts(QStringLiteral("roads"));
    Pickers.clear();
    PickerStart.clear();
    {
        DialogRunnerScope runner(ColourAnswer(0x00FF00));
        Trigger("ACT_STYLE_LINE");
    }
    EXPECT_EQ(Pickers, QStringList{QStringLiteral("LineStyleDlg")});
    EXPECT_EQ(CurrentStyle.LineColor(), 0x00FF00);
    EXPECT_EQ(StyleTexts(QStringLiteral("roads")), roadsBefore);
    EXPECT_FALSE(W->ApplyStyleToSelection(1, CurrentStyle));
    EXPECT_EQ(StyleTexts(QStringLiteral("roads")), roadsBefore);
}

TEST_F(SelectionStyles, TextsKeepTheirAngleUntilCtrl0SetsItToZero)
{
    engine::Features labels;
    labels.Add(Text({0, 0}, QStringLiteral("А"), Turned(30)));
    labels.Add(Text({100, 0}, QStringLiteral("Б"), Turned(60)));
    labels.Add(Region({Square(200)}, Filled(0x00FF00)));
    ASSERT_NE(Open({Write(QStringLiteral("labels"), labels)}), nullptr);
    W->MakeLayerEditable(QStringLiteral("labels"));
    Select(QStringLiteral("labels"), {1, 2, 3});
    // value(2) gives an empty string if the object is absent, where an index would fail. The size
    // check inside the loop covers that case.
    const QString regionBefore = StyleTexts(QStringLiteral("labels")).value(2);

    // Colour is the engine value handed to the picker, and Written is the same colour as it
    // appears in the style text.
    struct Step {
        const char* Action;
        qint32 Colour;
        const char* Written;
    };
    // Both commands must open the text picker, the second because the first selected object is a
    // text. The colours differ, so the second step cannot pass on what the first one wrote.
    const Step steps[] = {{"ACT_STYLE_TEXT", 0x0000FF, "#ff0000"}, {"ACT_STYLE_EDIT", 0xFF0000, "#0000ff"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Action);
        Pickers.clear();
        {
            DialogRunnerScope runner(ColourAnswer(step.Colour));
            Trigger(step.Action);
        }
        EXPECT_EQ(Pickers, QStringList{QStringLiteral("TextStyleDlg")});
        const QStringList styles = StyleTexts(QStringLiteral("labels"));
        ASSERT_EQ(styles.size(), 3);
        // The picked style belongs to the first text, turned by 30. Copying it whole would turn
        // the second text from 60 to 30, so each text must keep its own angle.
        EXPECT_TRUE(styles[0].contains(QStringLiteral("a:30"))) << styles[0].toStdString();
        EXPECT_TRUE(styles[1].contains(QStringLiteral("a:60"))) << styles[1].toStdString();
        EXPECT_TRUE(styles[0].contains(QString::fromLatin1(step.Written))) << styles[0].toStdString();
        EXPECT_TRUE(styles[1].contains(QString::fromLatin1(step.Written))) << styles[1].toStdString();
        EXPECT_EQ(styles[2], regionBefore);
    }

    // "Задать угол поворота текста": Ctrl+0 of the main window itself (on no bar or menu).
    QAction* reset = Form->Action(QStringLiteral("ACT_OBJ_SET_TEXTROTATE"));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    // A shortcut works only if its action belongs to some widget. With no bar or menu to carry it,
    // the form's own action list has to.
    EXPECT_TRUE(Form->actions().contains(reset));
    Trigger("ACT_OBJ_SET_TEXTROTATE");
    // The angle is checked in the engine layer first and then in the written style text, so a
    // change kept in memory alone would not pass.
    EXPECT_EQ(Layer(QStringLiteral("labels")).GetFeatureByID(1).Style().TextRotation(), 0);
    EXPECT_EQ(Layer(QStringLiteral("labels")).GetFeatureByID(2).Style().TextRotation(), 0);
    const QStringList styles = StyleTexts(QStringLiteral("labels"));
    EXPECT_FALSE(styles[0].contains(QStringLiteral("a:30"))) << styles[0].toStdString();
    EXPECT_EQ(styles[2], regionBefore);
}

TEST_F(SelectionStyles, EditStyleOnACollectionOpensNoPicker)
{
    // Builds a closed 10 by 10 ring, whose first point is repeated at the end, with a line above
    // it. Both are members of one collection with a single style.
    auto collection = [](double X, qint32 Colour) {
        engine::GeometryData region;
        region.Type = engine::FeatureType::Region;
        region.Parts = {{{X, 0}, {X, 10}, {X + 10, 10}, {X + 10, 0}, {X, 0}}};
        engine::GeometryData line;
        line.Type = engine::FeatureType::Polyline;
        line.Parts = {{{X, 20}, {X + 10, 30}}};
        engine::GeometryData g;
        g.Type = engine::FeatureType::Collection;
        g.Members = {region, line};
        return engine::Feature(g, Filled(Colour));
    };
    engine::Features objects;
    objects.Add(collection(0, 0x0000FF));
    objects.Add(Region({Square(100)}, Filled(0x00FF00)));
    objects.Add(collection(300, 0x00FFFF));
    ASSERT_NE(Open({Write(QStringLiteral("mixed"), objects)}), nullptr);
    engine::Layer& layer = Layer(QStringLiteral("mixed"));
    ASSERT_EQ(layer.FeatureCount(), 3);
    Select(QStringLiteral("mixed"), {1, 2, 3});
    // The command goes by the first selected object, so the test is about collections only if this
    // one is a collection.
    ASSERT_EQ(W->FSelFeature.Type(), engine::FeatureType::Collection);
    const engine::Style first = layer.GetFeatureByID(1).Style();
    const engine::Style regionBefore = layer.GetFeatureByID(2).Style();
    // The two collections must differ beforehand, or the equality checked after the command would
    // prove nothing.
    ASSERT_NE(layer.GetFeatureByID(3).Style().RegionColor(), first.RegionColor());
    DialogRunnerScope runner(ColourAnswer(0xFF0000));
    Trigger("ACT_STYLE_EDIT");
    // The runner would have recorded any dialog. Without asking, the command copies the first
    // collection's style to the other one and passes over the region.
    EXPECT_TRUE(Pickers.isEmpty());
    EXPECT_EQ(layer.GetFeatureByID(3).Style().RegionColor(), first.RegionColor());
    EXPECT_EQ(layer.GetFeatureByID(2).Style(), regionBefore);
}

TEST_F(SelectionStyles, StopDuringEditStyleLeavesTheRemainingObjects)
{
    constexpr int Count = 150;
    engine::Features objects;
    // Squares 10 wide at steps of 20 do not touch one another.
    for (int i = 0; i < Count; ++i)
        objects.Add(Region({mapcommands::Square(i * 20.0, 0, 10)}, Filled(0x00FF00)));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), objects)}), nullptr);
    QList<int> keys;
    for (int i = 1; i <= Count; ++i)
        keys << i;
    Select(QStringLiteral("plots"), keys);
    // "Стоп" once the gauge has passed a third of the objects.
    QTimer stopper;
    // An interval of zero fires on each pass of the event loop, so the check can run whenever the
    // command processes events. The timer starts before the trigger, which returns only when the
    // command has ended.
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&]() {
        // The form may not exist yet or may be hidden, so both are tested before its position is
        // read. The limit is 150 / 3 = 50.
        if (FormWait && FormWait->isVisible() && FormWait->Position() >= Count / 3) {
            FormWait->BCancelClick();
            stopper.stop();
        }
    });
    stopper.start();
    DialogRunnerScope runner(ColourAnswer(0x0000FF));
    Trigger("ACT_STYLE_EDIT");
    // Needed if the gauge did not reach the limit; otherwise the timer would go on firing after
    // the command.
    stopper.stop();
    ASSERT_EQ(Pickers, QStringList{QStringLiteral("RegionStyleDlg")});
    const QStringList styles = StyleTexts(QStringLiteral("plots"));
    ASSERT_EQ(styles.size(), Count);
    // Counts the unbroken run of changed objects from the start. The loop further down then
    // requires all the others to have their old fill, so a gap in the run fails the test.
    int changed = 0;
    while (changed < Count && styles[changed].contains(QStringLiteral("fc:#ff0000")))
        ++changed;
    // One less than 50 is accepted, since the gauge may already count an object whose style has
    // not been written.
    EXPECT_GE(changed, Count / 3 - 1);
    EXPECT_LT(changed, Count);
    for (int i = changed; i < Count; ++i)
        EXPECT_TRUE(styles[i].contains(QStringLiteral("fc:#00ff00"))) << i << styles[i].toStdString();
    EXPECT_FALSE(FormWait && FormWait->isVisible());
}
