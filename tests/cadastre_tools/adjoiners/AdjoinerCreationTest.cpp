// "Создание смежника" from the real main window's action on a real catalogue: the drawing options
// and the owner answered by script, the plot's node points selected one by one as the select tool
// selects them, the leaders set with the map window's mouse handlers, the stored rows read back
// through GDAL.
#include "AdjoinerTestSupport.h"
#include "cadastre_tools/adjoiners/AdjoinerDrawing.h"
#include "cadastre_tools/adjoiners/TFormAdjoinCreate.h"
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"
#include "common/WidgetInput.h"
#include "core/layers/MapTools.h"
#include "engine/Selection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace adjoinertest;
using platform::MessageKind;

namespace {

const QString SaveQuestion = QStringLiteral("Сохранить смежника в базе кадастра?");

Polyline PointsOf(const TDinArrayOfPoints& Points)
{
    Polyline result;
    for (const TMapPoint& p : Points)
        result << QPointF(Cut(p.X), Cut(p.Y));
    return result;
}

} // namespace

class AdjoinerCreationTest : public AdjoinerWindowTest {
protected:
    void SetUp() override
    {
        AdjoinerWindowTest::SetUp();
        SavedNames = AdjoinerNames;
        AdjoinerNames.reset();
        // The plot's node points and a point of a neighbouring plot, with a line among them.
        for (const QPointF& p : Polyline{{0, 0}, {0, 10}, {10, 10}, {10, 0}})
            Nodes << AddRow("tohki_cdb", Symbol(p), {{"parent_id", 5}});
        Foreign = AddRow("tohki_cdb", Symbol({20, 0}), {{"parent_id", 6}});
        engine::Points line;
        line.AddXY(0, 0);
        line.AddXY(0, 10);
        Line = AddRow("tohki_cdb", W->Map().FeatureFactory().CreateLine(line), {{"parent_id", 5}});
    }
    void TearDown() override
    {
        AdjoinerNames = SavedNames;
        AdjoinerWindowTest::TearDown();
    }
    engine::Feature Symbol(const QPointF& P) const
    {
        return W->Map().FeatureFactory().CreateSymbol(engine::Point(P.x(), P.y()));
    }
    void Trigger() { Form->Action(QStringLiteral("ACT_ADJOIN_CREATE"))->trigger(); }
    // Selects Object as the select tool does and lets the window's selection wait run.
    void Select(const engine::Feature& Object)
    {
        for (TMapXLayer* layer : W->FLayers)
            if (layer && layer->Layer)
                layer->Layer->Selection().ClearSelection();
        Wait();
        Object.Layer()->Selection().Replace(Object);
        Wait();
    }
    void Wait()
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !W->TimerSelectionWaiting->isActive(); }));
    }
    // "Создание смежника" on plot 5 with the options given; true when the window waits for nodes.
    bool Start(bool Leaders, bool Simple = false)
    {
        for (TMapXLayer* layer : W->FLayers)
            if (layer && layer->Layer)
                layer->Layer->Selection().ClearSelection();
        Layer("dilanka_cdb")->Layer->Selection().Replace(Plot);
        Dialogs.Then([Leaders, Simple](QDialog& d) {
            auto* options = qobject_cast<TFormAdjoinCreate*>(&d);
            ASSERT_NE(options, nullptr) << d.objectName().toStdString();
            options->CheckBoxUseDirection->setChecked(Leaders);
            options->CheckBoxSimple->setChecked(Simple);
            options->BOk->click();
        });
        Dialogs.Then([](QDialog& d) {
            auto* owner = qobject_cast<TFormAdjoinEdit*>(&d);
            ASSERT_NE(owner, nullptr) << d.objectName().toStdString();
            EXPECT_EQ(owner->EditParentID->text(), QStringLiteral("5"));
            owner->ComboBoxName->setCurrentText(QStringLiteral("Сосед"));
            owner->findChild<QLineEdit*>(QStringLiteral("fio"))->setText(QStringLiteral("Сусід Іван"));
            owner->BOk->click();
        });
        Trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
        return W->WaitsForSelection(52) && CurrentMapTool == mtSelectPoint;
    }
    // The map window's mouse handlers at the map point (X, Y).
    QPointF Screen(double X, double Y) const { return W->Map().MapToScreen(engine::Point(X, Y)); }
    void MouseMove(double X, double Y)
    {
        const QPointF at = Screen(X, Y);
        W->Map1MouseMove(0, at.x(), at.y());
    }
    void MouseDown(double X, double Y)
    {
        const QPointF at = Screen(X, Y);
        W->Map1MouseDown(1, 0, at.x(), at.y());
    }
    int Previews() const
    {
        engine::Layer* cosmetic = W->Map().Layers().Find(CosmeticLayerName);
        return cosmetic ? cosmetic->FeatureCount() : 0;
    }
    // Ends the creation without storing (the finish question answered No).
    void Abandon()
    {
        Messages.Answer(platform::MessageButton::No);
        Trigger();
        EXPECT_FALSE(W->FWaitSelection);
    }

    QList<engine::Feature> Nodes;
    engine::Feature Foreign, Line;
    std::optional<QStringList> SavedNames;
};

// Without leaders: nodes 1, 2 and then 4 fill in node 3; the finish stores the owner's rows.
TEST_F(AdjoinerCreationTest, NodesWithoutLeadersFillInSkippedNodesAndStore)
{
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(AdjoinerContextOf(*W).Name, QStringLiteral("Сосед"));
    EXPECT_TRUE(AdjoinerContextOf(*W).PersonFields.contains(QStringLiteral("fio=Сусід Іван")));
    Select(Nodes[0]);
    EXPECT_EQ(PointsOf(AdjoinerDrawingOf(*W).Points), Polyline{QPointF(0, 0)});
    EXPECT_EQ(AdjoinerContextOf(*W).PlotNodeCount, 4);
    EXPECT_EQ(Previews(), 0);
    Select(Nodes[1]);
    Select(Nodes[3]);
    EXPECT_EQ(PointsOf(AdjoinerDrawingOf(*W).Points), Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join("|").toStdString();
    EXPECT_TRUE(Texts(MessageKind::Question).isEmpty());
    // The learning mode's hint came with the start.
    ASSERT_FALSE(Messages.Shown.isEmpty());
    EXPECT_EQ(Messages.Shown.first().Text, QStringLiteral("Выделите начальную точку и далее по очереди."));
    // The strip is previewed on the cosmetic layer.
    EXPECT_EQ(Previews(), 1);

    Layer("smezhiniki_cdb")->Layer->SetVisible(false);
    Messages.Answer(platform::MessageButton::Yes);
    Trigger();
    EXPECT_EQ(Texts(MessageKind::Question), QStringList{SaveQuestion});
    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows), QStringList({"brd", "le1", "le2", "nam", "pts", "pts", "pts", "pts"}));
    QStringList nodes;
    for (const StoredRow& row : OfKind(rows, "pts"))
        nodes << row["parent_node"];
    EXPECT_EQ(nodes, QStringList({"1_1", "1_2", "1_3", "1_4"}));
    EXPECT_EQ(rows[0]["name"], QStringLiteral("Сосед"));
    EXPECT_EQ(rows[0]["parent_id"], QStringLiteral("5"));
    EXPECT_EQ(OfKind(rows, "nam")[0]["fio"], QStringLiteral("Сусід Іван"));
    // The creation is over: previews gone, no wait, the layer shown.
    EXPECT_EQ(Previews(), 0);
    EXPECT_FALSE(W->FWaitSelection);
    EXPECT_TRUE(Layer("smezhiniki_cdb")->Layer->Visible());
}

// Node selections as a table: wrong ones are answered and leave the stretch as it was; the walk
// follows the direction the second node gave.
TEST_F(AdjoinerCreationTest, NodeSelections)
{
    const QString direction = QStringLiteral("Ошибка определения направления движения.\rПосле первой точки "
                                             "необходимо выделить следующую по порядку, а потом можно только "
                                             "конечные.");
    const struct {
        const char* Name;
        bool Simple;
        QList<int> Selected; // node indexes; -1 the foreign point, -2 the line
        std::optional<platform::MessageButton> Answer;
        QStringList Questions;
        QStringList Warnings;
        Polyline Points;
    } cases[] = {
        {"node 3 after node 1", false, {0, 2}, {}, {}, {direction}, {{0, 0}}},
        {"the previous node again",
         false,
         {0, 1, 1},
         platform::MessageButton::Ok,
         {QStringLiteral("Точка совпадает с предыдущей. Добавить ее снова?")},
         {QStringLiteral("Совпадение текущей и предыдущей точек.")},
         {{0, 0}, {0, 10}}},
        {"the previous node again, cancelled",
         false,
         {0, 1, 1},
         platform::MessageButton::Cancel,
         {QStringLiteral("Точка совпадает с предыдущей. Добавить ее снова?")},
         {},
         {{0, 0}, {0, 10}}},
        {"a point of another plot",
         false,
         {0, -1},
         {},
         {},
         {QStringLiteral("Точка: 20,0 не принадлежит узлам участка.")},
         {{0, 0}}},
        {"a line", false, {0, -2}, {}, {}, {}, {{0, 0}}},
        {"a point of another plot first: nothing collected, the plot's node then starts",
         false,
         {-1, 0},
         {},
         {},
         {QStringLiteral("Точка: 20,0 не принадлежит узлам участка.")},
         {{0, 0}}},
        {"simple mode takes the nodes as clicked", true, {0, 2, 1}, {}, {}, {}, {{0, 0}, {10, 10}, {0, 10}}},
        {"backwards: node 4 after node 1, then node 2 fills in node 3",
         false,
         {0, 3, 1},
         {},
         {},
         {},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"back to the first node closes the ring without a question",
         false,
         {0, 1, 2, 3, 0},
         {},
         {},
         {},
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {"an earlier node again, cancelled",
         false,
         {0, 1, 2, 1},
         platform::MessageButton::Cancel,
         {QStringLiteral("Эта точка уже была выделена. Добавить ее снова?")},
         {},
         {{0, 0}, {0, 10}, {10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Start(false, c.Simple));
        Messages.Clear();
        if (c.Answer)
            Messages.Answer(*c.Answer);
        for (int i : c.Selected)
            Select(i == -1 ? Foreign : i == -2 ? Line : Nodes[i]);
        EXPECT_EQ(Texts(MessageKind::Question), c.Questions);
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_EQ(PointsOf(AdjoinerDrawingOf(*W).Points), c.Points);
        Abandon();
    }
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(AdjoinerCreationTest, FinishingWithOnePointStoresNothing)
{
    ASSERT_TRUE(Start(false));
    Select(Nodes[0]);
    Messages.Answer(platform::MessageButton::Yes);
    Trigger();
    EXPECT_EQ(
        Texts(MessageKind::Warning),
        QStringList{QStringLiteral("Недостаточно точек для создания смежника. Необходим как минимум один.")});
    EXPECT_FALSE(W->FWaitSelection);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(ReadObjectCounter(*W), 10);
}

// With leaders: the first leader at a node where another owner of the plot has a leader takes that
// leader's outer end wherever the mouse is; Yes at the finish waits for the last leader; asked again
// then, No removes both previews and stores nothing; the next time the last leader's click stores.
TEST_F(AdjoinerCreationTest, LeadersShareAnEndAndTheLastOneStores)
{
    engine::Points neighbour;
    neighbour.AddXY(-2, -2);
    neighbour.AddXY(0, 0);
    AddRow("smezhiniki_cdb", W->Map().FeatureFactory().CreateLine(neighbour),
           {{"obj_id", 8}, {"parent_id", 5}, {"parent_rel", "lin"}, {"L_1", "В"}, {"L_2", "Г"}});
    const int stored = int(Rows().size());

    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "stored" : "abandoned");
        ASSERT_TRUE(Start(true));
        Select(Nodes[0]);
        EXPECT_TRUE(AdjoinerDrawingOf(*W).WaitFirstLeader);
        MouseMove(0, -20);
        EXPECT_EQ(Previews(), 1);
        MouseDown(0, -20);
        EXPECT_FALSE(AdjoinerDrawingOf(*W).WaitFirstLeader);
        EXPECT_EQ(PointsOf(AdjoinerDrawingOf(*W).Points), Polyline({{-2, -2}, {0, 0}}));
        Select(Nodes[1]);
        EXPECT_EQ(PointsOf(AdjoinerDrawingOf(*W).Points), Polyline({{-2, -2}, {0, 0}, {0, 10}}));
        // Only the strip while nodes are collected.
        MouseMove(-20, 10);
        EXPECT_EQ(Previews(), 1);
        Messages.Clear();
        Messages.Answer(platform::MessageButton::Yes);
        Trigger();
        EXPECT_EQ(Texts(MessageKind::Question), QStringList{SaveQuestion});
        EXPECT_TRUE(AdjoinerDrawingOf(*W).WaitLastLeader);
        MouseMove(-20, 10);
        EXPECT_EQ(Previews(), 2);
        if (!save) {
            Messages.Clear();
            Messages.Answer(platform::MessageButton::No);
            Trigger();
            EXPECT_EQ(Texts(MessageKind::Question), QStringList{SaveQuestion});
            EXPECT_EQ(Previews(), 0);
            EXPECT_FALSE(W->FWaitSelection);
            EXPECT_EQ(int(Rows().size()), stored);
            continue;
        }
        Layer("smezhiniki_cdb")->Layer->SetVisible(false);
        MouseDown(-20, 10);
        EXPECT_EQ(Previews(), 0);
        EXPECT_FALSE(W->FWaitSelection);
        EXPECT_TRUE(Layer("smezhiniki_cdb")->Layer->Visible());
    }
    const QList<StoredRow> rows = Rows().mid(stored);
    ASSERT_EQ(Kinds(rows), QStringList({"brd", "lin", "lin", "le1", "le2", "nam", "pts", "pts"}));
    EXPECT_EQ(rows[1].Points, Polyline({{-2, -2}, {0, 0}}));
    ASSERT_EQ(rows[2].Points.size(), 2);
    EXPECT_NEAR(rows[2].Points[0].x(), -3, 1e-3);
    EXPECT_NEAR(rows[2].Points[0].y(), 10, 1e-3);
    EXPECT_EQ(rows[2].Points[1], QPointF(0, 10));
    EXPECT_EQ(rows[0]["obj_id"], QStringLiteral("11"));
    for (const StoredRow& row : OfKind(rows, "pts"))
        EXPECT_NE(row["parent_node"], QStringLiteral("1_0"));
}

// The start's refusals, each with its text; the creation does not begin.
TEST_F(AdjoinerCreationTest, StartRefusals)
{
    const engine::Feature quarter =
        AddRow("kvartal_cdb", Region({{0, 0}, {0, 20}, {20, 20}, {20, 0}}), {{"obj_id", 3}});
    const engine::Feature second =
        AddRow("dilanka_cdb", Region({{30, 0}, {30, 5}, {35, 5}}), {{"obj_id", 6}});
    const engine::Feature drawn = AddRow("dilanka_cdb", Region({{40, 0}, {40, 5}, {45, 5}}), {});
    const struct {
        const char* Name;
        QList<std::pair<const char*, engine::Feature>> Selected;
        bool ReadOnly;
        QStringList Warnings;
    } cases[] = {
        {"nothing selected", {}, false, {QStringLiteral("Выделите объект из кадастрового каталога.")}},
        {"a quarter",
         {{"kvartal_cdb", quarter}},
         false,
         {QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\".")}},
        {"two plots",
         {{"dilanka_cdb", Plot}, {"dilanka_cdb", second}},
         false,
         {QStringLiteral("Выделите один участок.")}},
        {"a plot outside the catalogue",
         {{"dilanka_cdb", drawn}},
         false,
         {QStringLiteral("Выделенный объект не содержит кадастровой информации.")}},
        {"a read-only owner table",
         {{"dilanka_cdb", Plot}},
         true,
         {QStringLiteral("Слой \"smezhiniki_cdb\" открыт для чтения.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TMapXLayer* layer : W->FLayers)
            if (layer && layer->Layer)
                layer->Layer->Selection().ClearSelection();
        for (const auto& [table, object] : c.Selected)
            Layer(table)->Layer->Selection().Add(object);
        Layer("smezhiniki_cdb")->ReadOnly = c.ReadOnly;
        Messages.Clear();
        Trigger();
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_FALSE(W->FWaitSelection);
        EXPECT_TRUE(Dialogs.Shown.isEmpty());
    }
    Layer("smezhiniki_cdb")->ReadOnly = false;

    // Another operation waiting for a selection is not an owner to finish: the creation starts.
    Layer("dilanka_cdb")->Layer->Selection().Replace(Plot);
    W->FPendingOp = 22;
    W->FWaitSelection = true;
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(Texts(MessageKind::Question).isEmpty());
    Abandon();

    // The drawing options cancelled: no owner dialog, no wait.
    Dialogs.Shown.clear();
    Layer("dilanka_cdb")->Layer->Selection().Replace(Plot);
    Messages.Clear();
    Dialogs.Then([](QDialog& d) { d.reject(); });
    Trigger();
    EXPECT_EQ(Dialogs.Shown, QStringList{QStringLiteral("FormAdjoinCreate")});
    EXPECT_FALSE(W->FWaitSelection);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// Once round the plot with leaders: the last leader ends where the first began, whatever the mouse
// says, and the store asks whether this only owner should close with "А".
TEST_F(AdjoinerCreationTest, OnceRoundThePlotEndsOnTheFirstLeader)
{
    ASSERT_TRUE(Start(true));
    Select(Nodes[0]);
    MouseDown(-20, 0);
    for (int i : {1, 2, 3})
        Select(Nodes[i]);
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Ok);
    Select(Nodes[0]);
    EXPECT_EQ(Texts(MessageKind::Question),
              QStringList{QStringLiteral("Эта точка уже была выделена. Добавить ее снова?")});
    EXPECT_EQ(PointsOf(AdjoinerDrawingOf(*W).Points),
              Polyline({{-3, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    Messages.Answer(platform::MessageButton::Yes);
    Trigger();
    MouseDown(5, -20);
    EXPECT_EQ(
        Texts(MessageKind::Question),
        QStringList({SaveQuestion, QStringLiteral("Программа определила, что это единственный смежник, но "
                                                  "буква не \"А\" указана.\rПоставить \"А\" второй "
                                                  "буквой?")}));
    const QList<StoredRow> rows = Rows();
    ASSERT_EQ(Kinds(rows).mid(0, 3), QStringList({"brd", "lin", "lin"}));
    EXPECT_EQ(rows[1].Points, Polyline({{-3, 0}, {0, 0}}));
    EXPECT_EQ(rows[2].Points, Polyline({{-3, 0}, {0, 0}}));
    EXPECT_EQ(rows[0]["L_2"], QStringLiteral("А"));
    EXPECT_EQ(OfKind(rows, "pts").size(), 5);
}
