// As a surveyor works in the program: the construction commands of the main window on a map window
// with a shared table made editable; the constructed points are in the shared file after the save.
#include "ConstructionTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "construction/PendingSteps.h"

#include <QAction>
#include <QDir>

namespace {
using Points = std::vector<std::pair<double, double>>;

// Reads the file itself through GDAL, so edits the program still holds in memory do not show up
// here. The type test drops the square that each shared table starts with; the points keep the
// order in which the file gives them.
Points SymbolsInFile(const QString& Path)
{
    Points points;
    for (const auto& o : drawtest::ReadWithGdal(Path))
        if (o.Type == wkbPoint)
            points.push_back(o.Points.at(0));
    return points;
}

// The main window started on the shared square table "plots" with its lower left corner at
// (X0, Y0): the map window shown, the table editable and the view 0.1 of the map's width wide
// around the origin.
class SharedTableWindow {
public:
    // MakeTable runs in the initializer list, so the table is on disk before TFormMain is built
    // with its path. A constructor cannot use ASSERT, so a failed wait or cast just returns early
    // and leaves W or Rec null; a test has to check Ready() before it uses the other methods,
    // which dereference W.
    SharedTableWindow(const QString& Plots, double X0, double Y0) : Form(MakeTable(Plots, X0, Y0))
    {
        Form.resize(1000, 700);
        Form.show();
        if (!drawtest::WaitUntil([&] { return Form.MapWindows().size() == 1; }))
            return;
        W = dynamic_cast<TFormMainMap*>(Form.MapWindows().first());
        if (!W)
            return;
        Rec = W->FindRecord(QStringLiteral("plots"));
        W->MakeLayerEditable(QStringLiteral("plots"));
        Form.ShowChildWindow(W);
        // Centres the view on the origin, because the tests click at coordinates within about ten
        // units of it.
        W->Map().ZoomTo(0.1 * W->Map().Width(), 0, 0);
    }
    // The window and its table came.
    bool Ready() const { return W && Rec; }
    engine::Map& Map() const { return W->Map(); }
    void Click(double X, double Y) const
    {
        // The position is rounded to a whole pixel, and press and release get the same one, so
        // that the pair is a click and not a drag.
        const QPoint p = Map().MapToScreen(engine::Point(X, Y)).toPoint();
        drawtest::Press(W->Map1, p);
        drawtest::Release(W->Map1, p);
    }
    // The action Name triggered once the main window enables it.
    void Trigger(const char* Name)
    {
        QAction* action = Form.Action(QString::fromLatin1(Name));
        // ASSERT leaves Trigger but not the calling test, which is why the tests check the tool or
        // the pending object after the call.
        ASSERT_NE(action, nullptr) << Name;
        // The enabled state follows the selection and the pending object with a delay, hence the
        // wait. A timeout is recorded as a failure and the action is triggered all the same.
        EXPECT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    }

    // Declared first because W and Rec are looked up through it. Both pointers start as null and
    // are set in the constructor's body.
    TFormMain Form;
    TFormMainMap* W = nullptr;
    TMapXLayer* Rec = nullptr;

private:
    // Static, since it runs before any member exists. It creates the folder first and returns the
    // path as the one-entry list that the main window is started with.
    static QStringList MakeTable(const QString& Plots, double X0, double Y0)
    {
        QDir().mkpath(QFileInfo(Plots).path());
        mainmaptest::MakeSquareTable(Plots, X0, Y0, 5, 0x0000FF);
        return {Plots};
    }
};
} // namespace

// Follows the feature count through the whole session: 1 for the square, 2 with the middle point,
// still 2 after the rebuilt point is cancelled, and 7 with the five points at a distance.
TEST_F(RealMapWindows, TheMiddlePointAndThePointsAtADistanceFromTheMainWindowCommands)
{
    drawtest::SettingsScope settings;
    constructiontest::GlobalsScope globals;
    TMapWindowHooksScope hooks;
    TOperationTablesScope tables;
    InstallConstruction();
    InstallConstructionToolBranch();
    TFormDialog dialog;
    FormDialog = &dialog;
    PointCoordRoundToUse = false;
    SaveBuildPoints = false;

    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    // The square lies at (100, 100), well clear of the clicks between (0, 0) and (10, 0).
    SharedTableWindow window(plots, 100, 100);
    ASSERT_TRUE(window.Ready());
    TFormMainMap* w = window.W;
    TMapXLayer* rec = window.Rec;
    const auto click = [&](double X, double Y) { window.Click(X, Y); };
    const auto trigger = [&](const char* Name) { window.Trigger(Name); };

    // "Выделение средней точки": two clicks give the pending middle, "Сохранить созданный объект"
    // stores it.
    trigger("ACT_GEOBUILD_MIDDLEPOINT");
    ASSERT_EQ(CurrentMapTool, ctMiddlePoint);
    click(0, 0);
    click(3, 1);
    // The built point is held in the window and not in the table, so the count stays 1 until the
    // save command moves it there.
    ASSERT_TRUE(w->FPendingObject.has_value());
    EXPECT_EQ(rec->Layer->FeatureCount(), 1);
    trigger("ACT_GEOBUILD_SAVE_OBJ");
    EXPECT_FALSE(w->FPendingObject.has_value());
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);

    // "Построить предыдущие опорные точки" builds it again; "Отменить созданный объект" drops it.
    trigger("ACT_GEOBUILD_DRAW_PREVPOINTS");
    // The two clicks are still remembered after the save, so the point comes back without a new
    // click.
    ASSERT_TRUE(w->FPendingObject.has_value());
    trigger("ACT_GEOBUILD_CANCEL_OBJ");
    EXPECT_FALSE(w->FPendingObject.has_value());
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);

    // "Точки на заданном расстоянии" into the table itself, every 2.5 metres.
    testsupport::DialogScripts dialogs;
    // The answer is queued before the command, so it is ready whenever the dialog opens; Pending()
    // being 0 after the second click shows that it was used.
    constructiontest::AnswerPointsDialog(dialogs, dialog, QStringLiteral("plots"), QStringLiteral("2.5"));
    trigger("ACT_GEOBUILD_EQPARTS");
    ASSERT_EQ(CurrentMapTool, ctPointsAtDistance);
    click(0, 0);
    click(10, 0);
    EXPECT_EQ(dialogs.Pending(), 0);
    // From 0 to 10 in steps of 2.5 there are five points, both ends included: 2 + 5 = 7.
    EXPECT_EQ(rec->Layer->FeatureCount(), 7);

    // Nothing reaches the shared file before the save.
    EXPECT_TRUE(SymbolsInFile(plots).empty());
    trigger("ACT_TABLE_SAVE");
    const Points stored = SymbolsInFile(plots);
    // In order of creation, as the loop compares by index: first the middle of (0, 0) and (3, 1),
    // which is (1.5, 0.5), then the row from the first click to the second. Six points match seven
    // features because the square is not a point.
    const Points expected = {{1.5, 0.5}, {0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}};
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_NEAR(stored[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(stored[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Warning).isEmpty());
}

// Replaces the real steps with small ones, so that what is tested is the waiting itself: how it
// starts, what ends it and how the command's button shows it.
TEST_F(RealMapWindows, TwoStepCommandsWaitForAClickOrASelectionAndEndWhenGivenAgain)
{
    drawtest::SettingsScope settings;
    constructiontest::GlobalsScope globals;
    TMapWindowHooksScope hooks;
    TOperationTablesScope tables;
    InstallConstruction();
    PointCoordRoundToUse = false;
    // First steps that wait, and second steps that record the click or the selection they got.
    QStringList steps;
    RegisterGisOperation(moSetFirstNode, [](TOperationRun& Run) { BeginClickWait(Run.Window(), Run.Code); });
    // This step ends its own wait. The selection step below does not, so that command goes on
    // waiting until it is given again.
    RegisterGisOperation(moSetFirstNodeClick, [&](TOperationRun& Run) {
        steps << QStringLiteral("21 at %1 %2").arg(Run.Window().CursorX()).arg(Run.Window().CursorY());
        EndClickWait(Run.Window());
    });
    RegisterGisOperation(moBuildBorder,
                         [](TOperationRun& Run) { BeginSelectionWait(Run.Window(), Run.Code); });
    RegisterGisOperation(moBuildBorderSelection, [&](TOperationRun& Run) {
        steps << QStringLiteral("23 on %1").arg(Run.Window().SelectionLayerName());
    });

    SharedTableWindow window(Scratch.file(QStringLiteral("shared/plots.tab")), 0, 0);
    ASSERT_TRUE(window.Ready());
    TFormMain& form = window.Form;
    TFormMainMap* w = window.W;
    engine::Map& map = window.Map();
    QAction* split = form.Action(QStringLiteral("ACT_OBJBUILD_STARTPT"));
    QAction* border = form.Action(QStringLiteral("ACT_OBJBUILD_BORDER"));

    // "Задать первую точку" on the selected square: the click tool becomes current and the command
    // shows as waiting.
    TMapXLayer* rec = window.Rec;
    const engine::Feature square = rec->Layer->AllFeatures().Item(1);
    // The command needs a selected object before it becomes enabled.
    rec->Layer->Selection().Replace(square);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return split->isEnabled(); }));
    split->trigger();
    EXPECT_EQ(CurrentMapTool, mtClickWait);
    // 20 is the code of the first step, which passes Run.Code to BeginClickWait; the step that
    // takes the click is recorded as 21.
    EXPECT_TRUE(w->WaitsForClick(20));
    EXPECT_TRUE(drawtest::WaitUntil([&] { return split->isChecked(); }));
    const QPoint at = map.MapToScreen(engine::Point(2, 1)).toPoint();
    // The pointer is moved first because the step reads the window's cursor position.
    drawtest::MoveTo(w->Map1, at);
    drawtest::Press(w->Map1, at);
    drawtest::Release(w->Map1, at);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !steps.isEmpty(); }));
    // arg() writes a double with six significant digits, so a cursor at 2.0000001 still reads as
    // "2".
    EXPECT_EQ(steps, QStringList{QStringLiteral("21 at 2 1")});
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_FALSE(w->WaitsForClick(20));
    // The code stays after the wait has ended, so FPendingOp alone does not tell whether the
    // window is waiting; WaitsForClick does.
    EXPECT_EQ(w->FPendingOp, 20);

    // Given again while it waits, the command ends the wait and no click is taken.
    split->trigger();
    ASSERT_TRUE(w->WaitsForClick(20));
    split->trigger();
    EXPECT_FALSE(w->WaitsForClick(20));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_TRUE(drawtest::WaitUntil([&] { return !split->isChecked(); }));

    // "Создание границы" waits for a selection: selecting the square runs the second step.
    steps.clear();
    ASSERT_TRUE(drawtest::WaitUntil([&] { return border->isEnabled(); }));
    border->trigger();
    EXPECT_TRUE(w->WaitsForSelection(22));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    // Clearing first makes the following Replace a real change even if the square is still
    // selected, and shows that an empty selection does not run the step.
    rec->Layer->Selection().ClearSelection();
    EXPECT_TRUE(steps.isEmpty());
    rec->Layer->Selection().Replace(square);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !steps.isEmpty(); }));
    // Looks at the first entry alone, as the wait is still on and further selection events may add
    // more.
    EXPECT_EQ(steps.first(), QStringLiteral("23 on plots"));
    border->trigger();
    EXPECT_FALSE(w->WaitsForSelection(22));
    EXPECT_EQ(w->FPendingOp, 22);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}

// Runs five constructions through the same path: command, clicks, dialog, pending point, save. The
// results are collected in order and compared with the file at the end.
TEST_F(RealMapWindows, TheSurveyingConstructionsFromTheMainWindowCommands)
{
    drawtest::SettingsScope settings;
    constructiontest::GlobalsScope globals;
    TMapWindowHooksScope hooks;
    TOperationTablesScope tables;
    InstallConstruction();
    InstallConstructionToolBranch();
    PointCoordRoundToUse = true;
    // Four decimals, which is why the first expected Y is 4.3301 and not 4.330127.
    PointCoordRoundTo = 4;
    SaveBuildPoints = false;
    constructiontest::UnitNamesScope units;

    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    SharedTableWindow window(plots, 100, 100);
    ASSERT_TRUE(window.Ready());
    TFormMainMap* w = window.W;
    TMapXLayer* rec = window.Rec;
    const auto click = [&](double X, double Y) { window.Click(X, Y); };
    const auto trigger = [&](const char* Name) { window.Trigger(Name); };

    using constructiontest::Fields;
    const struct {
        const char* Action;
        const char* Hint;
        int Tool;
        const char* Dialog;
        // The base points come first and the last click picks the side. With 30 and 60 degrees
        // over a base of 10 the point is 10·cos 30 = 8.6603 from the first end, giving (7.5,
        // 4.3301) on the side of (5, 5). With lengths 6 and 8, X = (36 - 64 + 100) / 20 = 3.6, and
        // Y is -4.8 because (5, -5) lies below.
        std::vector<std::pair<double, double>> Clicks;
        Fields Values;
        // The perpendicular goes 4 along the base and 3 off it, to (4, 3). The survey point lies
        // 10 away at 90 degrees from the Y axis, to the left as (-5, 5) asks: (-10, 0). The polar
        // point lies 2 away at 90 degrees from the line to (0, 10), on the side of (5, 5): (2, 0).
        double X, Y, Tolerance;
    } commands[] = {
        {"ACT_GEOBUILD_NOTCHBYANG",
         "Угловые засечки (по двум точкам, направляющей и углам)",
         ctAngularNotch,
         "FormGeoBuildNotchByAngle",
         {{0, 0}, {10, 0}, {5, 5}},
         {{"EditAngle1Grad", "30"}, {"EditAngle2Grad", "60"}},
         7.5,
         4.3301,
         1e-9},
        {"ACT_GEOBUILD_NOTCHBYLINE",
         "Линейные засечки (по двум точкам, направляющей и длинам)",
         ctLinearNotch,
         "FormGeoBuildNotchByLine",
         {{0, 0}, {10, 0}, {5, -5}},
         {{"EditLength1", "6"}, {"EditLength2", "8"}},
         3.6,
         -4.8,
         1e-3},
        {"ACT_GEOBUILD_PERPENDICULAR",
         "Построение перпендикуляров (по двум точкам, направляющей и длинам)",
         ctPerpendiculars,
         "FormGeoBuildPerpendicular",
         {{0, 0}, {10, 0}, {5, 5}},
         {{"EditLength1", "4"}, {"EditLength2", "3"}},
         4,
         3,
         1e-9},
        {"ACT_GEOBUILD_SURVEY",
         "Прямая геосъемка (по точке, направляющей, углу и длине)",
         ctDirectSurvey,
         "FormGeoBuildSurvey",
         {{0, 0}, {-5, 5}},
         {{"EditAngle1Grad", "90"}, {"EditLength1", "10"}},
         -10,
         0,
         1e-9},
        {"ACT_GEOBUILD_POLAR",
         "Полярные координаты",
         ctPolarPoint,
         "FormGeoBuildPolar",
         {{0, 0}, {0, 10}, {5, 5}},
         {{"EditAngle1Grad", "90"}, {"EditLength1", "2"}},
         2,
         0,
         1e-9},
    };
    std::vector<std::pair<double, double>> expected;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.Action);
        // New for each command, so Pending() counts the one dialog of this command.
        testsupport::DialogScripts dialogs;
        constructiontest::Offered offered;
        constructiontest::Answer(dialogs, c.Dialog, c.Values, &offered);
        EXPECT_EQ(window.Form.Action(QString::fromLatin1(c.Action))->toolTip(), QString::fromUtf8(c.Hint));
        trigger(c.Action);
        ASSERT_EQ(CurrentMapTool, c.Tool);
        for (const auto& [x, y] : c.Clicks)
            click(x, y);
        EXPECT_EQ(dialogs.Pending(), 0);
        // The length fields name the map's unit.
        for (const char* unit : {"LabelLength1Unit", "LabelLength2Unit", "LabelLengthUnit"}) {
            // Not each dialog has all three labels. The count() test comes first because
            // operator[] would insert an empty text for a missing one and fail the comparison.
            if (offered.count(QString::fromLatin1(unit))) {
                EXPECT_EQ(offered[QString::fromLatin1(unit)], QStringLiteral("м")) << unit;
            }
        }
        ASSERT_TRUE(w->FPendingObject.has_value());
        // Taken while the point is still pending, so the save has to add exactly one feature.
        const int before = rec->Layer->FeatureCount();
        trigger("ACT_GEOBUILD_SAVE_OBJ");
        EXPECT_FALSE(w->FPendingObject.has_value());
        EXPECT_EQ(rec->Layer->FeatureCount(), before + 1);
        expected.emplace_back(c.X, c.Y);
    }

    // Nothing reaches the shared file before the table is saved; then GDAL reads the five points.
    EXPECT_TRUE(SymbolsInFile(plots).empty());
    trigger("ACT_TABLE_SAVE");
    const Points stored = SymbolsInFile(plots);
    // Stops here on a wrong number, since the loop uses the same index for stored, expected and
    // commands.
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(commands[i].Action);
        EXPECT_NEAR(stored[i].first, expected[i].first, commands[i].Tolerance);
        EXPECT_NEAR(stored[i].second, expected[i].second, commands[i].Tolerance);
    }
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Warning).isEmpty());
}
