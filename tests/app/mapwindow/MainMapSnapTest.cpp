// Snapping the next point to a node ("Привязаться к узлу", F3 and the P key on the map) and the
// node editing modes, through the main window's actions and keys on real tables.
#include "app/MapCommandsFixture.h"
#include "app/mapwindow/MapFormAdapter.h"

using namespace mapcommands;

namespace {

class Snap : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        // The upper layer's vertex (0, 0) is found first although the lower one's (0.5, 0.5) lies
        // nearer to the cursor used below.
        Upper = MakeTable(QStringLiteral("upper"), {{Square(0, 0, 10)}, {Square(1000, 0, 100)}});
        Lower = MakeTable(QStringLiteral("lower"), {{Square(0.5, 0.5, 10)}});
    }
    // The window at 5 metres per paper centimetre, the cursor at (X, Y).
    void Prepare()
    {
        engine::Map& map = Map();
        map.ZoomTo(5 * map.PaperWidth(), 0, 0);
    }
    void CursorAt(double X, double Y)
    {
        Map().ZoomTo(Map().Zoom(), X, Y);
        drawtest::MoveTo(W->Map1, Map().MapToScreen(engine::Point(X, Y)).toPoint());
    }
    void UseTool(int Tool)
    {
        CurrentMapTool = Tool;
        W->Map1->SetCurrentTool(Tool);
    }
    int CosmeticCount() { return Layer(CosmeticLayerName).FeatureCount(); }
    QStringList Balloons()
    {
        QStringList texts;
        for (const auto& m : Messages.OfKind(platform::MessageKind::Balloon))
            texts << m.Text;
        return texts;
    }
    QString Upper, Lower;
};

struct RadiusScope {
    int Saved = SnapToNodeRadius;
    ~RadiusScope() { SnapToNodeRadius = Saved; }
};

} // namespace

TEST_F(Snap, TheNodeOfTheUpperLayerBecomesTheNextPointOfAPolygon)
{
    RadiusScope radius;
    SnapToNodeRadius = 3;
    ASSERT_NE(Open({Lower, Upper}), nullptr);
    Prepare();
    EXPECT_NEAR(W->SnapRadius(), 1.5, 1e-9);
    W->MakeLayerEditable(QStringLiteral("upper"));
    UseTool(mtPolygon);
    // The first vertex by a click, the second by snapping.
    drawtest::Press(W->Map1, Map().MapToScreen(engine::Point(-5, -5)).toPoint());
    drawtest::Release(W->Map1, Map().MapToScreen(engine::Point(-5, -5)).toPoint());
    ASSERT_TRUE(W->FDrawing);
    const int before = W->FPoints.size();
    CursorAt(0.3, 0.3);
    Messages.Clear();
    drawtest::KeyClick(W->Map1, Qt::Key_P);
    ASSERT_EQ(W->FPoints.size(), before + 1);
    EXPECT_DOUBLE_EQ(W->FPoints.last().X, 0);
    EXPECT_DOUBLE_EQ(W->FPoints.last().Y, 0);
    EXPECT_TRUE(Balloons().isEmpty());
    EXPECT_EQ(CosmeticCount(), 0);

    // F3 does the same: the lower layer's vertex alone is near.
    CursorAt(11.5, 11.5);
    Trigger("ACT_OBJ_NODE_SNAP_NOW");
    ASSERT_EQ(W->FPoints.size(), before + 2);
    EXPECT_DOUBLE_EQ(W->FPoints.last().X, 10.5);
    EXPECT_DOUBLE_EQ(W->FPoints.last().Y, 10.5);
    EXPECT_EQ(CosmeticCount(), 0);

    // Over an empty area, and near the middle of a long side.
    CursorAt(500, 500);
    Trigger("ACT_OBJ_NODE_SNAP_NOW");
    CursorAt(1050, 0.5);
    Trigger("ACT_OBJ_NODE_SNAP_NOW");
    EXPECT_EQ(Balloons(), (QStringList{"Объект для привязки не найден.", "Узел для привязки не найден."}));
    for (const auto& m : Messages.OfKind(platform::MessageKind::Balloon))
        EXPECT_EQ(m.Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(W->FPoints.size(), before + 2);
    EXPECT_EQ(CosmeticCount(), 0);

    // In drawing the cosmetic layer's objects count, but never the search circle itself.
    Layer(CosmeticLayerName).AddFeature(Map().FeatureFactory().CreateSymbol(engine::Point(500.2, 500.1)));
    CursorAt(500, 500);
    Trigger("ACT_OBJ_NODE_SNAP_NOW");
    ASSERT_EQ(W->FPoints.size(), before + 3);
    EXPECT_DOUBLE_EQ(W->FPoints.last().X, 500.2);
    EXPECT_EQ(CosmeticCount(), 1);
}

TEST_F(Snap, NothingWaitsWithTheSelectToolAndTheAdjoinerIgnoresTheCosmeticLayer)
{
    ASSERT_NE(Open({Lower, Upper}), nullptr);
    Prepare();
    QList<int> adjoiner;
    MapWindowHooks().CreateAdjoiner = OnMapForm([&](TFormMainMap& Window, int Code) {
        // 54 is the leader line following the mouse while the adjoiner waits.
        if (Code != 54)
            adjoiner << Code;
        EXPECT_EQ(&Window, W);
    });
    UseTool(mtSelectPoint);
    CursorAt(0.3, 0.3);
    Messages.Clear();
    drawtest::KeyClick(W->Map1, Qt::Key_P);
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_TRUE(adjoiner.isEmpty());
    EXPECT_EQ(CosmeticCount(), 0);

    // The adjoiner waiting for its first selection: the cosmetic symbol nearer the top is skipped.
    const bool savedUse = AdjoinBorderUseDirection;
    AdjoinBorderUseDirection = true;
    W->FPendingOp = 52;
    W->FWaitSelection = true;
    Layer(CosmeticLayerName).AddFeature(Map().FeatureFactory().CreateSymbol(engine::Point(0.2, 0.2)));
    CursorAt(0.3, 0.3);
    Trigger("ACT_OBJ_NODE_SNAP_NOW");
    EXPECT_EQ(adjoiner, QList<int>{55});
    EXPECT_DOUBLE_EQ(W->FCursorX, 0);
    EXPECT_DOUBLE_EQ(W->FCursorY, 0);
    EXPECT_TRUE(W->TimerMouseDownWaiting->isActive());
    W->TimerMouseDownWaiting->stop();
    EXPECT_EQ(CosmeticCount(), 1);
    // Without the direction setting the adjoiner does not snap.
    AdjoinBorderUseDirection = false;
    Trigger("ACT_OBJ_NODE_SNAP_NOW");
    EXPECT_EQ(adjoiner.size(), 1);
    AdjoinBorderUseDirection = savedUse;
    W->FWaitSelection = false;
    W->FPendingOp = 0;
}

TEST_F(Snap, AddingNodesOffGoesBackToNodeEditing)
{
    struct Restore {
        bool Move = SnapNodeMoveDublicate, Delete = SnapNodeDelDublicate;
        int Mode = DefaultFeatureEditMode;
        ~Restore()
        {
            SnapNodeMoveDublicate = Move;
            SnapNodeDelDublicate = Delete;
            DefaultFeatureEditMode = Mode;
        }
    } restore;
    SnapNodeMoveDublicate = true;
    SnapNodeDelDublicate = true;
    ASSERT_NE(Open({Upper}), nullptr);
    Form->Action(QStringLiteral("ACT_OBJ_NODE_SHOW"))->setChecked(false);
    Trigger("ACT_OBJ_NODE_SHOW");
    EXPECT_EQ(Map().FeatureEditMode(), 2 + 4 + 8);
    Form->Action(QStringLiteral("ACT_OBJ_NODE_ADD"))->setChecked(false);
    Trigger("ACT_OBJ_NODE_ADD");
    EXPECT_EQ(Map().FeatureEditMode(), 66);
    EXPECT_EQ(DefaultFeatureEditMode, 64);
    // Re-applying changed duplicate flags leaves the adding mode alone.
    SnapNodeMoveDublicate = false;
    W->ReapplyNodeOptions();
    EXPECT_EQ(Map().FeatureEditMode(), 66);
    SnapNodeMoveDublicate = true;
    Trigger("ACT_OBJ_NODE_ADD");
    EXPECT_EQ(Map().FeatureEditMode(), 2 + 4 + 8);
    EXPECT_EQ(DefaultFeatureEditMode, 2);
    // While nodes are edited they are re-applied.
    SnapNodeDelDublicate = false;
    W->ReapplyNodeOptions();
    EXPECT_EQ(Map().FeatureEditMode(), 2 + 4);
    // With node editing off (mode 1) nothing changes either.
    Trigger("ACT_OBJ_NODE_SHOW");
    ASSERT_EQ(DefaultFeatureEditMode, 1);
    const int off = Map().FeatureEditMode();
    SnapNodeDelDublicate = true;
    W->ReapplyNodeOptions();
    EXPECT_EQ(Map().FeatureEditMode(), off);
}
