// The order of the vertices from the main window's commands: "Смена направления обхода" in its
// three modes with its red arrows, and "Задать первую точку" with the click near a vertex; the
// table's rings read back through GDAL.
#include "MouseConstructionWindow.h"

#include "construction/ConstructionSettings.h"

using namespace mousetest;

namespace {

const Ring CounterClockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Ring ClockwiseOfIt = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
const Ring Outer = {{100, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 0}};   // counter-clockwise
const Ring HoleCw = {{110, 10}, {110, 20}, {120, 20}, {120, 10}, {110, 10}}; // clockwise
const Ring Five = {{300, 0}, {310, 0}, {315, 5}, {310, 10}, {300, 10}, {300, 0}};
const Ring Path = {{400, 0}, {410, 0}, {420, 5}};

Ring Reversed(Ring R)
{
    std::reverse(R.begin(), R.end());
    return R;
}

// Answers "Параметры" with the direction mode, or cancels it.
void AnswerMode(testsupport::DialogScripts& Dialogs, TFormDialog& Form, int Mode, int* Offered = nullptr)
{
    Dialogs.Then([&Form, Mode, Offered](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Параметры"));
        EXPECT_EQ(Form.FieldLabel(QStringLiteral("B0"))->text(), QStringLiteral("Направление"));
        auto* combo = qobject_cast<QComboBox*>(Form.FieldControl(QStringLiteral("B0")));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(2), QStringLiteral("Против часовой"));
        if (Offered)
            *Offered = combo->currentIndex();
        if (Mode < 0) {
            Form.BCancel->click();
            return;
        }
        combo->setCurrentIndex(Mode);
        Form.BSave->click();
    });
}

// The region objects of a layer: their first rings.
std::vector<Ring> RegionRings(engine::Layer& Layer)
{
    std::vector<Ring> rings;
    const engine::Features all = Layer.AllFeatures();
    for (int i = 1; i <= all.Count(); ++i) {
        const engine::Feature& f = all.Item(i);
        if (f.Type() != engine::FeatureType::Region)
            continue;
        Ring r;
        const engine::Points& p = f.Parts().Item(1);
        for (int k = 1; k <= p.Count(); ++k)
            r.emplace_back(p.X(k), p.Y(k));
        rings.push_back(r);
    }
    return rings;
}

} // namespace

TEST_F(RealMapWindows, ChangeDirectionReversesPartsByModeAndMarksInvertedSidesWithArrows)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {CounterClockwise})); // 1
        f.Add(Region(Map, {Outer, HoleCw}));    // 2
        f.Add(Line(Map, Path));                 // 3
        f.Add(Region(Map, {ClockwiseOfIt}));    // 4
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    ConstructionParams.TraversalMode = 0; // as a run starts
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    const int cosmeticBefore = cosmetic->FeatureCount();
    const auto run = [&](std::initializer_list<int> Rows, int Mode, int* Offered = nullptr) {
        testsupport::DialogScripts dialogs;
        AnswerMode(dialogs, m.Dialog, Mode, Offered);
        m.Select(Rows);
        m.Trigger("ACT_OBJBUILD_DIRECTION");
        EXPECT_EQ(dialogs.Pending(), 0);
    };

    // "По часовой" reverses the counter-clockwise square; a second run leaves it.
    int offered = -1;
    run({1}, 1, &offered);
    EXPECT_EQ(offered, 0);
    ExpectRing(m.Rows()[0].Rings.at(0), ClockwiseOfIt);
    run({1}, 1, &offered);
    EXPECT_EQ(offered, 1);
    ExpectRing(m.Rows()[0].Rings.at(0), ClockwiseOfIt);
    EXPECT_EQ(cosmetic->FeatureCount(), cosmeticBefore);

    // "Инвертировать" always reverses and draws one arrow per stored side.
    run({1}, 0);
    ExpectRing(m.Rows()[0].Rings.at(0), CounterClockwise);
    const std::vector<Ring> arrows = RegionRings(*cosmetic);
    ASSERT_EQ(arrows.size(), 4u);
    // The arrow of the side (0,0) -> (10,0): its tip at the middle (5,0), its base s = 2 screen
    // millimetres behind it, 0.4 s to either side; s from the status text "1см = ...".
    const QString scale = m.W->GetScaleText();
    const double perCm = scale.section(QLatin1Char(' '), 2, 2).toDouble();
    ASSERT_GT(perCm, 0) << scale.toStdString();
    const double s = perCm / 5;
    ASSERT_EQ(arrows[0].size(), 4u);
    const double tolerance = 1e-3 + perCm * 1e-4;
    EXPECT_NEAR(arrows[0][0].first, 5, tolerance);
    EXPECT_NEAR(arrows[0][0].second, 0, tolerance);
    EXPECT_NEAR(arrows[0][1].first, 5 - s, tolerance);
    EXPECT_NEAR(std::fabs(arrows[0][1].second), 0.4 * s, tolerance);
    EXPECT_NEAR(arrows[0][2].first, 5 - s, tolerance);
    EXPECT_NEAR(arrows[0][2].second, -arrows[0][1].second, tolerance);
    EXPECT_EQ(arrows[0][3], arrows[0][0]);

    // The next run removes them first, also when its dialog is cancelled; nothing changes then.
    run({1}, -1);
    EXPECT_EQ(cosmetic->FeatureCount(), cosmeticBefore);
    ExpectRing(m.Rows()[0].Rings.at(0), CounterClockwise);
    EXPECT_EQ(ConstructionParams.TraversalMode, 0);

    // "Против часовой" judges each ring alone: the outer one stays, the clockwise hole turns.
    run({2}, 2);
    ASSERT_EQ(m.Rows()[1].Rings.size(), 2u);
    ExpectRing(m.Rows()[1].Rings.at(0), Outer);
    ExpectRing(m.Rows()[1].Rings.at(1), Reversed(HoleCw));

    // A polyline and a clockwise square inverted together: 2 + 4 arrows.
    run({3, 4}, 0);
    ExpectRing(m.Rows()[2].Rings.at(0), Reversed(Path));
    ExpectRing(m.Rows()[3].Rings.at(0), CounterClockwise);
    EXPECT_EQ(cosmetic->FeatureCount(), cosmeticBefore + 6);
    EXPECT_TRUE(m.Errors().isEmpty());
    EXPECT_TRUE(m.Warnings().isEmpty());

    // A layer for points only refuses before anything changes, and the arrows stay.
    m.Rec->PreferredKind = int(TObjectKind::Symbol);
    m.Select({1});
    m.Trigger("ACT_OBJBUILD_DIRECTION");
    EXPECT_EQ(m.Warnings().value(0),
              QStringLiteral("Для слоя \"plots\" разрешено создавать только объекты \"Символ\"."));
    EXPECT_EQ(cosmetic->FeatureCount(), cosmeticBefore + 6);
    ExpectRing(m.Rows()[0].Rings.at(0), CounterClockwise);
}

TEST_F(RealMapWindows, SetFirstNodeRebuildsThePartFromTheVertexNearTheClick)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Five}));             // 1
        f.Add(Region(Map, {CounterClockwise})); // 2
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    const auto nodeQuestions = [&] {
        return m.Texts(platform::MessageKind::Question).filter(QStringLiteral("Использовать узел: "));
    };
    const auto waitForClick = [&] {
        m.Select({1});
        m.Trigger("ACT_OBJBUILD_STARTPT");
        EXPECT_TRUE(m.W->WaitsForClick(moSetFirstNode));
        EXPECT_EQ(CurrentMapTool, mtClickWait);
    };

    // Vertex 3 of a five-vertex part stored closed: 3, 4, 5, 1, 2, 3.
    waitForClick();
    EXPECT_TRUE(
        m.HintShown(QStringLiteral("Щелкните мышкой возле узла,\rс которого надо начать отчет точек.")));
    m.Answer(platform::MessageButton::Ok);
    m.Click(315.1, 5.1);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !m.W->WaitsForClick(moSetFirstNode); }));
    EXPECT_EQ(nodeQuestions().value(0), QStringLiteral("Использовать узел: 315,5 ?"));
    ExpectRing(m.Rows()[0].Rings.at(0), {{315, 5}, {310, 10}, {300, 10}, {300, 0}, {310, 0}, {315, 5}});
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    // The red marker was on the cosmetic layer while the question was open, and only then.
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_EQ(m.Watch.MarkersAtQuestion.size(), 1);
    EXPECT_EQ(m.Watch.MarkersAtQuestion[0], cosmetic->FeatureCount() + 1);

    // The first vertex chosen: the warning, nothing changes and the click is still awaited.
    waitForClick();
    m.Answer(platform::MessageButton::Ok);
    m.Click(315.1, 4.9);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return !m.Warnings().isEmpty(); }));
    EXPECT_EQ(m.Warnings().value(0), QStringLiteral("Задан первый узел. Изменять объект не нужно."));
    EXPECT_TRUE(m.W->WaitsForClick(moSetFirstNode));
    ExpectRing(m.Rows()[0].Rings.at(0), {{315, 5}, {310, 10}, {300, 10}, {300, 0}, {310, 0}, {315, 5}});

    // A click farther than 3 screen millimetres: the balloon, and the next click is tried.
    m.Click(307, 5);
    ASSERT_TRUE(drawtest::WaitUntil([&] {
        return m.Balloons(QStringLiteral("Предупреждение"))
            .contains(QStringLiteral("Узел не обнаружен. В пределах 3 мм."));
    }));
    EXPECT_TRUE(m.W->WaitsForClick(moSetFirstNode));
    // A question cancelled changes nothing either.
    m.Answer(platform::MessageButton::Cancel);
    m.Click(300.1, 9.9);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return nodeQuestions().size() == 3; }));
    EXPECT_EQ(nodeQuestions().value(2), QStringLiteral("Использовать узел: 300,10 ?"));
    EXPECT_TRUE(m.W->WaitsForClick(moSetFirstNode));

    // The command given again ends the wait and brings the select tool back.
    m.Trigger("ACT_OBJBUILD_STARTPT");
    EXPECT_FALSE(m.W->WaitsForClick(moSetFirstNode));
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    ExpectRing(m.Rows()[0].Rings.at(0), {{315, 5}, {310, 10}, {300, 10}, {300, 0}, {310, 0}, {315, 5}});

    // Two selected objects: nothing waits.
    m.Select({1, 2});
    m.W->RunGisOperation(moSetFirstNode);
    EXPECT_FALSE(m.W->WaitsForClick(moSetFirstNode));
    EXPECT_TRUE(m.Errors().isEmpty());
}
