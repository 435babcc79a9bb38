// The operations on the analysis target through the main window's commands: a real main window with
// the program's map window on MapInfo tables; the tables are saved and read back through GDAL.
#include "ConstructionTestUtil.h"
#include "GdalShapes.h"
#include "app/MapCommandsFixture.h"
#include "platform/KeyboardState.h"

using namespace mapcommands;

namespace {

using Points = std::vector<std::pair<double, double>>;

class TargetOperations : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        InstallConstruction();
        FormDialog = &Dialog;
        PointCoordRoundToUse = false;
    }
    // The base is taken down while FormDialog still points at a live dialog. Then the pointer
    // saved by Globals is put back, so that the global does not outlive the Dialog member.
    void TearDown() override
    {
        MapCommands::TearDown();
        FormDialog = Globals.Dialog;
    }

    // Opens the tables, makes "plots" editable and marks its object Key as the analysis target.
    void OpenAndMark(const QStringList& Files, int Key)
    {
        ASSERT_NE(Open(Files), nullptr);
        W->MakeLayerEditable(QStringLiteral("plots"));
        Select(QStringLiteral("plots"), {Key});
        // Triggering a checkable action flips it. Cleared first, it always ends up checked, which
        // marks the selected object as the target; the tests repeat this pair whenever they mark
        // one anew.
        Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
        Trigger("ACT_ANALITIC_TARGET");
        ASSERT_TRUE(W->HasAnalysisTarget());
    }
    // The layer is saved first, because GDAL reads the files and would not see edits still held by
    // the window. The check is an EXPECT since ASSERT cannot be used in a function that returns a
    // value.
    std::vector<gdalshapes::Shape> Saved(const QString& Name, const QString& Path)
    {
        EXPECT_TRUE(W->SaveTableFiles(Record(Name)));
        return gdalshapes::Read(Path);
    }
    QStringList Errors() const
    {
        QStringList texts;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Error))
            texts << m.Text;
        return texts;
    }
    QStringList Warnings() const
    {
        QStringList texts;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Warning))
            texts << m.Text;
        return texts;
    }

    constructiontest::GlobalsScope Globals;
    TOperationTablesScope Tables;
    TFormDialog Dialog;
};

// The flag tells a polyline (true) from a region (false). Id becomes the record's only value, by
// which the tests recognise a row after others have been deleted or added.
TObject Line(QList<engine::Point> P, int Id)
{
    return {P, true, {}, {Id}};
}
TObject Region(QList<engine::Point> P, int Id)
{
    return {P, false, {}, {Id}};
}

} // namespace

TEST_F(TargetOperations, UnionTakesTheRegionsOfEveryLayerIgnoresTheLineAndDeletesOnlyThem)
{
    const QString plots =
        MakeTable(QStringLiteral("plots"), {Region(Square(0, 0, 10), 1), Region(Square(5, 0, 10), 2),
                                            Line({{0, 20}, {30, 20}, {30, 25}}, 3)});
    // Value 4 sits in the first row of this table: Select takes row numbers counted from 1, while
    // the tests compare the values.
    const QString other = MakeTable(QStringLiteral("other"), {Region(Square(0, 5, 10), 4)});
    // Read from the file before the window opens it, so the result is compared with the style the
    // target had at the start.
    const QString ownStyle = gdalshapes::Read(plots).at(0).Style;
    OpenAndMark({plots, other}, 1);
    Select(QStringLiteral("plots"), {2, 3});
    // Adds to the selection in the other layer instead of replacing it; the union below needs
    // regions from both.
    Select(QStringLiteral("other"), {1});
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_ANALITIC_CONCAT");

    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Question).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Question).first().Text,
              QStringLiteral("Удалить объекты, которые были задействованы в изменении целевого?"));
    EXPECT_FALSE(W->HasAnalysisTarget());
    // [0,10]x[0,10] with [5,15]x[0,10] and [0,10]x[5,15]: 150 + 50.
    const auto shapes = Saved(QStringLiteral("plots"), plots);
    // Only region 2 is gone from this table. The line was selected too, but a union cannot use it,
    // so it is not deleted and moves up to the second place.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].Type, wkbPolygon);
    EXPECT_NEAR(shapes[0].Area, 200, 1e-9);
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("1")});
    EXPECT_EQ(shapes[0].Style, ownStyle);
    EXPECT_EQ(shapes[1].Type, wkbLineString);
    EXPECT_EQ(shapes[1].Values, QStringList{QStringLiteral("3")});
    // Its single region went into the union and was deleted on Yes, although this is not the layer
    // made editable.
    EXPECT_TRUE(Saved(QStringLiteral("other"), other).empty());
}

TEST_F(TargetOperations, EraseReportsAMissOrCutsAndDeletesAndAnEngineRefusalKeepsTheTargetMarked)
{
    const QString plots =
        MakeTable(QStringLiteral("plots"),
                  {Region(Square(0, 0, 10), 1), Region(Square(50, 50, 5), 2), Region(Square(5, 0, 10), 3),
                   // A bow tie: its sides cross at (5, 5).
                   Region({{2, 2}, {8, 8}, {8, 2}, {2, 8}}, 4)});
    const QString ownStyle = gdalshapes::Read(plots).at(0).Style;

    // A region that does not touch the target: the operation's "не выполнена" text; released.
    OpenAndMark({plots}, 1);
    Select(QStringLiteral("plots"), {2});
    Trigger("ACT_ANALITIC_CUT");
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(
        Errors().first(),
        QStringLiteral("Операция: Удаление части объекта\rОперация не выполнена: Не выделено подходящих "
                       "объектов для операции\r(целевой должен быть ломаной или многоугольником, обрезать - "
                       "многоугольником)\rили целевой объект не пересекается с заданными."));
    EXPECT_FALSE(W->HasAnalysisTarget());
    // LastMessage tells the two failures apart: a miss leaves it empty, while the engine's refusal
    // further down fills it.
    EXPECT_TRUE(LastMessage.isEmpty());

    // The bow tie: the engine refuses; the box names the operation, the target stays marked and
    // the table is unchanged.
    Messages.Clear();
    Select(QStringLiteral("plots"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    ASSERT_TRUE(W->HasAnalysisTarget());
    // Region 3 alone would cut the target. With the bow tie beside it the whole operation must be
    // refused, without a partial cut.
    Select(QStringLiteral("plots"), {3, 4});
    Trigger("ACT_ANALITIC_CUT");
    ASSERT_EQ(Errors().size(), 1);
    // Only the beginning is compared, up to the words before the crossing point, so the format of
    // the coordinates is left open.
    EXPECT_TRUE(Errors().first().startsWith(
        QStringLiteral("Операция: Удаление части объекта\rОшибка: Объект самопересекается в точке")))
        << Errors().first().toStdString();
    EXPECT_FALSE(LastMessage.isEmpty());
    EXPECT_TRUE(W->HasAnalysisTarget());
    // Four records and an area of 100 show that region 3 neither cut the target nor was deleted
    // before the refusal.
    EXPECT_EQ(Layer(QStringLiteral("plots")).FeatureCount(), 4);
    EXPECT_NEAR(Layer(QStringLiteral("plots")).GetFeatureByID(1).Area(), 100, 1e-9);

    // The good eraser alone, answered Yes: the target keeps [0,5]x[0,10], its values and style.
    Messages.Clear();
    Select(QStringLiteral("plots"), {3});
    // The first answer queued in this test: the two earlier attempts ended before the question
    // about deleting. The target is not marked again either, because the refusal left it marked.
    Messages.Answer(platform::MessageButton::Yes);
    Trigger("ACT_ANALITIC_CUT");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(W->HasAnalysisTarget());
    const auto shapes = Saved(QStringLiteral("plots"), plots);
    ASSERT_EQ(shapes.size(), 3u);
    // The eraser covers x from 5 to 15, so the target loses its right half: 5 x 10 = 50 remains.
    EXPECT_NEAR(shapes[0].Area, 50, 1e-9);
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("1")});
    EXPECT_EQ(shapes[0].Style, ownStyle);
    EXPECT_EQ(shapes[1].Values, QStringList{QStringLiteral("2")});
    EXPECT_EQ(shapes[2].Values, QStringList{QStringLiteral("4")});
}

TEST_F(TargetOperations, SplitByAPolylineCutsARegionInTwoAndALineAtItsCrossing)
{
    const QString plots = MakeTable(QStringLiteral("plots"),
                                    {Region(Square(0, 0, 10), 7), Line({{3, -5}, {3, 15}, {3, 20}}, 8),
                                     Line({{0, 30}, {20, 30}}, 9), Line({{10, 25}, {10, 35}, {10, 40}}, 10),
                                     Line({{-5, 5}, {15, 5}}, 11)});
    const QString ownStyle = gdalshapes::Read(plots).at(0).Style;
    // Shapes are counted from 0 and Select from 1: at(2) is row 3, the line y = 30 that is split
    // last.
    const QString lineStyle = gdalshapes::Read(plots).at(2).Style;

    // A two-node line is refused with its text; the target is released unchanged.
    OpenAndMark({plots}, 1);
    // This line runs right across the square from x = -5 to 15, so the number of its nodes is the
    // only ground for refusing it.
    Select(QStringLiteral("plots"), {5});
    Trigger("ACT_ANALITIC_CUT_BYLINE");
    EXPECT_EQ(
        Errors(),
        QStringList{QStringLiteral(
            "Операция: Разрезание объекта полилинией\rОшибка: В полилинии должно быть не менее 3х узлов.")});
    EXPECT_FALSE(W->HasAnalysisTarget());

    // The square across x = 3: two regions in the target's own style, the row keeping its value.
    Messages.Clear();
    Select(QStringLiteral("plots"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    Select(QStringLiteral("plots"), {2});
    Trigger("ACT_ANALITIC_CUT_BYLINE");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(W->HasAnalysisTarget());

    // The line y = 30 crossed once at x = 10: the target ends there and a new line starts there.
    Select(QStringLiteral("plots"), {3});
    // The cut before this one released its target, so the line has to be marked as a new one.
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    Select(QStringLiteral("plots"), {4});
    Trigger("ACT_ANALITIC_CUT_BYLINE");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();

    const auto shapes = Saved(QStringLiteral("plots"), plots);
    // Five rows and one new piece from each cut. New pieces go to the end in the order of the
    // cuts: index 5 is the part of the square, index 6 the part of the line.
    ASSERT_EQ(shapes.size(), 7u);
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("7")});
    // The new piece takes the target's style but not its value: the field holds 0, not 7.
    EXPECT_EQ(shapes[5].Values, QStringList{QStringLiteral("0")});
    EXPECT_EQ(shapes[5].Type, wkbPolygon);
    // Which part stays in the old row is left open. The sum must be 100 and the smaller part 3 x
    // 10 = 30, whichever row it is in.
    EXPECT_NEAR(shapes[0].Area + shapes[5].Area, 100, 1e-9);
    EXPECT_NEAR(std::min(shapes[0].Area, shapes[5].Area), 30, 1e-9);
    EXPECT_EQ(shapes[0].Style, ownStyle);
    EXPECT_EQ(shapes[5].Style, ownStyle);

    EXPECT_EQ(shapes[2].Values, QStringList{QStringLiteral("9")});
    EXPECT_EQ(shapes[2].Points, (Points{{0, 30}, {10, 30}}));
    EXPECT_EQ(shapes[6].Points, (Points{{10, 30}, {20, 30}}));
    EXPECT_EQ(shapes[6].Style, lineStyle);
    // The cutting lines stay.
    EXPECT_EQ(shapes[1].Values, QStringList{QStringLiteral("8")});
    EXPECT_EQ(shapes[3].Values, QStringList{QStringLiteral("10")});
}

TEST_F(TargetOperations, LoopsStartAtTheChosenNodeAndACoincidentHoleIsPassedOver)
{
    const QString plots =
        MakeTable(QStringLiteral("plots"), {Region(Square(0, 0, 10), 1), Region(Square(4, 4, 2), 2),
                                            Region(Square(0, 0, 10), 3), Region(Square(40, 0, 10), 4)});
    // A hole identical to the target is passed over: nothing else, so the loop error.
    OpenAndMark({plots}, 1);
    Select(QStringLiteral("plots"), {3});
    // Set explicitly so that the real keyboard has no influence. With Caps Lock off the command
    // does not ask for a node, and no dialog script is waiting here.
    platform::ScopedCapsLockState capsOff(false);
    Trigger("ACT_ANALITIC_CUT_HOLE");
    EXPECT_EQ(Errors(),
              QStringList{QStringLiteral("Операция: Вырезание петлями\rОшибка: Целевой объект не "
                                         "пересекается ни с одним из выделенным или они совпадают.")});
    EXPECT_NEAR(Layer(QStringLiteral("plots")).GetFeatureByID(1).Area(), 100, 1e-9);

    // Caps Lock on and node 3: the loop leaves the target at its third point (10, 10) for the
    // hole's nearest point (6, 6), goes round the hole and comes back.
    Messages.Clear();
    Select(QStringLiteral("plots"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    Select(QStringLiteral("plots"), {2});
    platform::ScopedCapsLockState capsOn(true);
    testsupport::DialogScripts dialogs;
    QString caption;
    // Captures by reference, which holds because the script runs inside Trigger below, while
    // caption and the other locals are alive.
    dialogs.Then([&](QDialog& D) {
        caption = D.windowTitle();
        auto* edit = qobject_cast<QLineEdit*>(Dialog.FieldControl(QStringLiteral("B0")));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(Dialog.FieldLabel(QStringLiteral("B0"))->text(), QStringLiteral("№ узла привязки"));
        edit->setText(QStringLiteral("3"));
        Dialog.BSave->click();
    });
    Trigger("ACT_ANALITIC_CUT_HOLE");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(caption, QStringLiteral("Параметры"));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(W->HasAnalysisTarget());
    // A loop with the hole cut out: 100 - 4 by the even-odd rule.
    EXPECT_NEAR(Layer(QStringLiteral("plots")).GetFeatureByID(1).Area(), 96, 1e-9);

    // Replace with two objects selected: the warning; the target is released.
    Messages.Clear();
    Select(QStringLiteral("plots"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    // Row 3 or row 4 alone would do; it is the count of two that brings the warning, and no
    // geometry is changed.
    Select(QStringLiteral("plots"), {3, 4});
    Trigger("ACT_ANALITIC_REPLACE");
    EXPECT_EQ(Warnings(), QStringList{QStringLiteral("Необходимо выделить только один объект.")});
    EXPECT_FALSE(W->HasAnalysisTarget());

    // One object: the target takes its geometry and keeps its row.
    Messages.Clear();
    Select(QStringLiteral("plots"), {1});
    Form->Action(QStringLiteral("ACT_ANALITIC_TARGET"))->setChecked(false);
    Trigger("ACT_ANALITIC_TARGET");
    Select(QStringLiteral("plots"), {4});
    Trigger("ACT_ANALITIC_REPLACE");
    EXPECT_TRUE(Warnings().isEmpty());

    const auto shapes = Saved(QStringLiteral("plots"), plots);
    // All four rows are still there: the object that gave its geometry is copied from, not moved.
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("1")});
    // A closed ring repeats its first point, hence five points for a square. Nothing of the loop
    // cut earlier is left in the target.
    EXPECT_EQ(shapes[0].Points, (Points{{40, 0}, {50, 0}, {50, 10}, {40, 10}, {40, 0}}));
}

// The loop is saved here straight after the cut, as in the test above the replacement overwrites
// it before the table is written.
TEST_F(TargetOperations, TheLoopRingReadBackThroughGdal)
{
    const QString plots =
        MakeTable(QStringLiteral("plots"), {Region(Square(0, 0, 10), 1), Region(Square(4, 4, 2), 2)});
    OpenAndMark({plots}, 1);
    Select(QStringLiteral("plots"), {2});
    platform::ScopedCapsLockState capsOn(true);
    testsupport::DialogScripts dialogs;
    dialogs.Then([&](QDialog&) {
        qobject_cast<QLineEdit*>(Dialog.FieldControl(QStringLiteral("B0")))->setText(QStringLiteral("3"));
        Dialog.BSave->click();
    });
    Trigger("ACT_ANALITIC_CUT_HOLE");
    const auto shapes = Saved(QStringLiteral("plots"), plots);
    ASSERT_EQ(shapes.size(), 2u);
    // Eleven points: the target's five, the hole's five from (6, 6) round to (6, 6), and (10, 10)
    // a second time on the way back. The hole runs in the same direction as the target, so a
    // signed sum would give 100 + 4; the 96 of the test above comes from counting the doubly
    // enclosed part as outside.
    EXPECT_EQ(
        shapes[0].Points,
        (Points{
            {0, 0}, {10, 0}, {10, 10}, {6, 6}, {4, 6}, {4, 4}, {6, 4}, {6, 6}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("1")});
}
