// The two-step protocol: a first step records its code and wait and asks for the waiting tool; given
// again it ends the wait; the wait timers run the second step only while the wait is on.
#include "ConstructionTestUtil.h"

#include "construction/PendingSteps.h"

using constructiontest::ConstructionWindow;

namespace {
QList<qintptr> ToolsAsked(const mainmaptest::MainStandIn& Main)
{
    QList<qintptr> tools;
    for (const auto& r : Main.Of(WM_MAIN_SET_TOOL))
        tools << r.LParam;
    return tools;
}
} // namespace

TEST(PendingSteps, AClickWaitStartsRunsItsSecondStepAndEndsWhenGivenAgain)
{
    ConstructionWindow d;
    QList<int> second;
    RegisterConstruction(moCircleAtNode, [](TOperationRun& Run) { BeginClickWait(Run.Window(), Run.Code); });
    RegisterConstruction(moCircleAtNodeClick, [&second](TOperationRun& Run) { second << Run.Code; });
    RegisterConstruction(moParallelSide, [](TOperationRun& Run) { BeginClickWait(Run.Window(), Run.Code); });

    d.W->RunConstruction(moCircleAtNode);
    EXPECT_EQ(d.W->FPendingOp, 42);
    EXPECT_TRUE(d.W->FWaitClick);
    EXPECT_FALSE(d.W->FWaitSelection);
    EXPECT_EQ(ToolsAsked(d.Main), QList<qintptr>{mtClickWait});
    EXPECT_TRUE(d.W->WaitsForClick(42));
    EXPECT_FALSE(d.W->WaitsForClick(58));
    EXPECT_FALSE(d.W->WaitsForSelection(42));

    // The main window makes the tool current; a click on the map starts the second step.
    d.UseTool(mtClickWait);
    d.Click(150, 150);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !second.isEmpty(); }));
    EXPECT_EQ(second, QList<int>{43});

    // Another first step of a click wait ends the wait, whichever set it, and asks for the select tool.
    d.Main.Log.clear();
    d.W->RunConstruction(moParallelSide);
    EXPECT_FALSE(d.W->FWaitClick);
    EXPECT_EQ(d.W->FPendingOp, 42);
    EXPECT_FALSE(d.W->WaitsForClick(42));
    EXPECT_FALSE(d.W->WaitsForSelection(42));
    EXPECT_EQ(ToolsAsked(d.Main), QList<qintptr>{mtSelectPoint});

    // No second step runs once the wait is over.
    second.clear();
    d.Click(150, 150);
    EXPECT_FALSE(d.W->TimerMouseDownWaiting->isActive());
    d.W->ContinueAfterClick();
    EXPECT_TRUE(second.isEmpty());

    // Ended while another tool is current, the wait asks for no tool.
    d.W->RunConstruction(moCircleAtNode);
    d.UseTool(mtSelectPoint);
    d.Main.Log.clear();
    d.W->RunConstruction(moCircleAtNode);
    EXPECT_FALSE(d.W->FWaitClick);
    EXPECT_TRUE(ToolsAsked(d.Main).isEmpty());
}

TEST(PendingSteps, ASelectionWaitEndsWithoutAToolChange)
{
    ConstructionWindow d;
    QList<int> second;
    RegisterGisOperation(moBuildBorder,
                         [](TOperationRun& Run) { BeginSelectionWait(Run.Window(), Run.Code); });
    RegisterGisOperation(moBuildBorderSelection, [&second](TOperationRun& Run) { second << Run.Code; });

    d.W->RunGisOperation(moBuildBorder);
    EXPECT_TRUE(d.W->WaitsForSelection(22));
    EXPECT_FALSE(d.W->WaitsForClick(22));
    EXPECT_EQ(ToolsAsked(d.Main), QList<qintptr>{mtSelectPoint});

    // A selection under the select tool runs the second step through the selection timer.
    d.UseTool(mtSelectPoint);
    engine::Layer& layer = *d.Record->Layer;
    const engine::Feature square = layer.AddFeature(mainmaptest::Square(d.W->Map(), 140, 140, 10, 0xFF0000));
    layer.Selection().Replace(square);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !second.isEmpty(); }));
    EXPECT_EQ(second.first(), 23);

    d.Main.Log.clear();
    d.W->RunGisOperation(moBuildBorder);
    EXPECT_FALSE(d.W->FWaitSelection);
    EXPECT_EQ(d.W->FPendingOp, 22);
    EXPECT_FALSE(d.W->WaitsForSelection(22));
    EXPECT_TRUE(ToolsAsked(d.Main).isEmpty());
}

TEST(PendingSteps, CancelObjectProcessHasDroppedTheObjectWhenItReturns)
{
    ConstructionWindow d;
    d.UseTool(ctAngularNotch);
    d.Click(100, 100);
    d.Click(120, 100);
    ASSERT_TRUE(d.W->FDrawing);
    ASSERT_EQ(d.W->FPoints.size(), 2);
    ASSERT_EQ(d.Previews(), 2);
    d.W->CancelObjectProcess();
    EXPECT_FALSE(d.W->FDrawing);
    EXPECT_TRUE(d.W->FPoints.isEmpty());
    EXPECT_EQ(d.Previews(), 0);
}
