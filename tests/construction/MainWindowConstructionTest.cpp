// As a surveyor works in the program: the construction commands of the main window on a map window
// with a shared table made editable; the constructed points are in the shared file after the save.
#include "ConstructionTestUtil.h"
#include "app/RealMapWindowsTest.h"
#include "construction/PendingSteps.h"

#include <QAction>
#include <QDir>

namespace {
using Points = std::vector<std::pair<double, double>>;

Points SymbolsInFile(const QString& Path)
{
    Points points;
    for (const auto& o : drawtest::ReadWithGdal(Path))
        if (o.Type == wkbPoint)
            points.push_back(o.Points.at(0));
    return points;
}
} // namespace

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
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 100, 100, 5, 0x0000FF);
    TFormMain form({plots});
    form.resize(1000, 700);
    form.show();
    ASSERT_TRUE(drawtest::WaitUntil([&] { return form.MapWindows().size() == 1; }));
    auto* w = dynamic_cast<TFormMainMap*>(form.MapWindows().first());
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(rec, nullptr);
    w->MakeLayerEditable(QStringLiteral("plots"));
    form.ShowChildWindow(w);
    engine::Map& map = w->Map();
    map.ZoomTo(0.1 * map.Width(), 0, 0);
    const auto click = [&](double X, double Y) {
        const QPoint p = map.MapToScreen(engine::Point(X, Y)).toPoint();
        drawtest::Press(w->Map1, p);
        drawtest::Release(w->Map1, p);
    };
    const auto trigger = [&](const char* Name) {
        QAction* action = form.Action(QString::fromLatin1(Name));
        EXPECT_TRUE(drawtest::WaitUntil([&] { return action->isEnabled(); })) << Name;
        action->trigger();
    };

    // "Выделение средней точки": two clicks give the pending middle, "Сохранить созданный объект"
    // stores it.
    trigger("ACT_GEOBUILD_MIDDLEPOINT");
    ASSERT_EQ(CurrentMapTool, ctMiddlePoint);
    click(0, 0);
    click(3, 1);
    ASSERT_TRUE(w->FPendingObject.has_value());
    EXPECT_EQ(rec->Layer->FeatureCount(), 1);
    trigger("ACT_GEOBUILD_SAVE_OBJ");
    EXPECT_FALSE(w->FPendingObject.has_value());
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);

    // "Построить предыдущие опорные точки" builds it again; "Отменить созданный объект" drops it.
    trigger("ACT_GEOBUILD_DRAW_PREVPOINTS");
    ASSERT_TRUE(w->FPendingObject.has_value());
    trigger("ACT_GEOBUILD_CANCEL_OBJ");
    EXPECT_FALSE(w->FPendingObject.has_value());
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);

    // "Точки на заданном расстоянии" into the table itself, every 2.5 metres.
    testsupport::DialogScripts dialogs;
    constructiontest::AnswerPointsDialog(dialogs, dialog, QStringLiteral("plots"), QStringLiteral("2.5"));
    trigger("ACT_GEOBUILD_EQPARTS");
    ASSERT_EQ(CurrentMapTool, ctPointsAtDistance);
    click(0, 0);
    click(10, 0);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(rec->Layer->FeatureCount(), 7);

    // Nothing reaches the shared file before the save.
    EXPECT_TRUE(SymbolsInFile(plots).empty());
    trigger("ACT_TABLE_SAVE");
    const Points stored = SymbolsInFile(plots);
    const Points expected = {{1.5, 0.5}, {0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}};
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_NEAR(stored[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(stored[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Warning).isEmpty());
}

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
    RegisterGisOperation(moSetFirstNode, [](TOperationRun& Run) { BeginClickWait(Run.Window, Run.Code); });
    RegisterGisOperation(moSetFirstNodeClick, [&](TOperationRun& Run) {
        steps << QStringLiteral("21 at %1 %2").arg(Run.Window.FCursorX).arg(Run.Window.FCursorY);
        EndClickWait(Run.Window);
    });
    RegisterGisOperation(moBuildBorder, [](TOperationRun& Run) { BeginSelectionWait(Run.Window, Run.Code); });
    RegisterGisOperation(moBuildBorderSelection, [&](TOperationRun& Run) {
        steps << QStringLiteral("23 on %1").arg(Run.Window.GetSelectedLayerName());
    });

    const QString plots = Scratch.file(QStringLiteral("shared/plots.tab"));
    QDir().mkpath(QFileInfo(plots).path());
    mainmaptest::MakeSquareTable(plots, 0, 0, 5, 0x0000FF);
    TFormMain form({plots});
    form.resize(1000, 700);
    form.show();
    ASSERT_TRUE(drawtest::WaitUntil([&] { return form.MapWindows().size() == 1; }));
    auto* w = dynamic_cast<TFormMainMap*>(form.MapWindows().first());
    ASSERT_NE(w, nullptr);
    w->MakeLayerEditable(QStringLiteral("plots"));
    form.ShowChildWindow(w);
    engine::Map& map = w->Map();
    map.ZoomTo(0.1 * map.Width(), 0, 0);
    QAction* split = form.Action(QStringLiteral("ACT_OBJBUILD_STARTPT"));
    QAction* border = form.Action(QStringLiteral("ACT_OBJBUILD_BORDER"));

    // "Задать первую точку" on the selected square: the click tool becomes current and the command
    // shows as waiting.
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(rec, nullptr);
    const engine::Feature square = rec->Layer->AllFeatures().Item(1);
    rec->Layer->Selection().Replace(square);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return split->isEnabled(); }));
    split->trigger();
    EXPECT_EQ(CurrentMapTool, mtClickWait);
    EXPECT_TRUE(w->WaitsForClick(20));
    EXPECT_TRUE(drawtest::WaitUntil([&] { return split->isChecked(); }));
    const QPoint at = map.MapToScreen(engine::Point(2, 1)).toPoint();
    drawtest::MoveTo(w->Map1, at);
    drawtest::Press(w->Map1, at);
    drawtest::Release(w->Map1, at);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !steps.isEmpty(); }));
    EXPECT_EQ(steps, QStringList{QStringLiteral("21 at 2 1")});
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_FALSE(w->WaitsForClick(20));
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
    rec->Layer->Selection().ClearSelection();
    EXPECT_TRUE(steps.isEmpty());
    rec->Layer->Selection().Replace(square);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !steps.isEmpty(); }));
    EXPECT_EQ(steps.first(), QStringLiteral("23 on plots"));
    border->trigger();
    EXPECT_FALSE(w->WaitsForSelection(22));
    EXPECT_EQ(w->FPendingOp, 22);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}
