// The circle at a node of a region from the main window's command: the node picked near a click
// and confirmed, the radius typed or shown with the mouse; the regions read back through GDAL.
#include "MouseConstructionWindow.h"

#include "construction/ConstructionSettings.h"
#include "engine/coords/Units.h"

using namespace mousetest;

namespace {

const Ring Plot = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

Ring Moved(const Ring& R, double DX)
{
    Ring moved;
    for (const auto& [x, y] : R)
        moved.emplace_back(x + DX, y);
    return moved;
}

} // namespace

TEST_F(RealMapWindows, ACircleAtAPickedNodeIsAddedToTheRegionOrCutOut)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Plot}));                                         // 1: radius 10
        f.Add(Region(Map, {Moved(Plot, 200)}));                             // 2: radius -10
        f.Add(Region(Map, {{{400, 0}, {400.5, 0}, {450, 50}, {400, 50}}})); // 3: two nodes close
        f.Add(Region(Map, {{{600, 0}, {700, 0}, {700, 100}, {600, 100}},
                           {{600.5, 0.5}, {650, 0.5}, {650, 50}, {600.5, 50}}})); // 4: a hole
        f.Add(Region(Map, {Moved(Plot, 800)}));                                   // 5: the mouse, inside
        f.Add(Region(Map, {Moved(Plot, 1000)}));                                  // 6: the mouse, outside
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    const int cosmeticObjects = cosmetic->FeatureCount();
    const auto nodeQuestions = [&] {
        return m.Texts(platform::MessageKind::Question).filter(QStringLiteral("Использовать узел: "));
    };
    const auto waitForClick = [&](int Row) {
        m.Select({Row});
        m.Trigger("ACT_GEOBUILD_CIRCLESIDE");
        EXPECT_TRUE(m.W->WaitsForClick(moCircleAtNode));
        EXPECT_EQ(CurrentMapTool, mtClickWait);
    };
    EXPECT_EQ(
        m.Action("ACT_GEOBUILD_CIRCLESIDE")->toolTip(),
        QStringLiteral("Отстроить окружность вокруг узла объекта (для выделенного многоугольника, ломаной на "
                       "редактируемом слое)"));

    // Radius 10 typed at the node (100, 100): three quarters of a 32-gon join the square.
    {
        testsupport::DialogScripts dialogs;
        constructiontest::Offered offered;
        AnswerMode(dialogs, "FormGeoBuildCircleBySide", 1, QStringLiteral("10"), &offered);
        waitForClick(1);
        EXPECT_TRUE(m.HintShown(
            QStringLiteral("Щелкните мышкой возле узла,\rвозде которого нужно создать окружность.")));
        m.Answer(platform::MessageButton::Ok);
        m.Click(100.3, 100.3);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() == 0; }));
        EXPECT_EQ(nodeQuestions().back(), QStringLiteral("Использовать узел: 100,100 ?"));
        EXPECT_EQ(offered[QStringLiteral("ComboBoxSet")], QStringLiteral("0"));
        EXPECT_EQ(offered[QStringLiteral("EditLength1")], QStringLiteral("1"));
        EXPECT_EQ(offered[QStringLiteral("LabelLength1Unit")], QStringLiteral("м"));
        EXPECT_NEAR(m.Rows()[0].Area, 10234.11, 0.5);
        EXPECT_EQ(cosmetic->FeatureCount(), cosmeticObjects);
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    }
    // Radius -10: a quarter of the circle cut out, in the same click.
    {
        testsupport::DialogScripts dialogs;
        AnswerMode(dialogs, "FormGeoBuildCircleBySide", 1, QStringLiteral("-10"));
        waitForClick(2);
        m.Answer(platform::MessageButton::Ok);
        m.Click(300.3, 99.8);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() == 0; }));
        EXPECT_NEAR(m.Rows()[1].Area, 9921.96, 0.5);
        EXPECT_EQ(ConstructionParams.CircleRadius, -10);
    }

    // Two nodes of one contour in reach: only the first is offered, whatever the answer.
    for (const auto answer : {platform::MessageButton::Cancel, platform::MessageButton::Ok}) {
        SCOPED_TRACE(int(answer));
        testsupport::DialogScripts dialogs;
        if (answer == platform::MessageButton::Ok)
            dialogs.Then([](QDialog& D) { D.findChild<QPushButton*>(QStringLiteral("BCancel"))->click(); });
        waitForClick(3);
        const int before = int(nodeQuestions().size());
        m.Answer(answer);
        m.Click(400.2, 0.1);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return nodeQuestions().size() == before + 1; }));
        EXPECT_EQ(nodeQuestions().back(), QStringLiteral("Использовать узел: 400,0 ?"));
        EXPECT_EQ(cosmetic->FeatureCount(), cosmeticObjects);
        EXPECT_EQ(m.W->WaitsForClick(moCircleAtNode), answer == platform::MessageButton::Cancel);
        if (answer == platform::MessageButton::Cancel)
            m.Trigger("ACT_GEOBUILD_CIRCLESIDE");
        EXPECT_EQ(dialogs.Pending(), 0);
    }
    // Cancelling the radius dialog left the region as it was and the select tool current.
    EXPECT_NEAR(m.Rows()[2].Area, 1262.5, 1e-6);
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);

    // A miss: the balloon, and the window still waits for the click.
    waitForClick(4);
    m.Click(650, 80);
    ASSERT_TRUE(drawtest::WaitUntil([&] {
        return m.Balloons(QStringLiteral("Предупреждение"))
            .contains(QStringLiteral("Узел не обнаружен. В пределах 3 мм."));
    }));
    EXPECT_TRUE(m.W->WaitsForClick(moCircleAtNode));
    // The outer node and the hole's node both in reach: both offered, the hole's kept.
    {
        testsupport::DialogScripts dialogs;
        dialogs.Then([](QDialog& D) { D.findChild<QPushButton*>(QStringLiteral("BCancel"))->click(); });
        const int before = int(nodeQuestions().size());
        m.Answer(platform::MessageButton::Ok);
        m.Answer(platform::MessageButton::Ok);
        m.Click(600.2, 0.2);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() == 0; }));
        const QStringList asked = nodeQuestions().mid(before);
        EXPECT_EQ(asked, (QStringList{QStringLiteral("Использовать узел: 600,0 ?"),
                                      QStringLiteral("Использовать узел: 600.5,0.5 ?")}));
        EXPECT_EQ(ConstructionParams.CirclePart, 2);
        EXPECT_EQ(ConstructionParams.CircleNode, 1);
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    }

    // With the mouse: inside the region the circle is cut out, outside it is added.
    for (const auto& [row, x, y, sign] : {std::tuple{5, 895.0, 95.0, -1}, std::tuple{6, 1105.0, 105.0, 1}}) {
        SCOPED_TRACE(row);
        testsupport::DialogScripts dialogs;
        AnswerMode(dialogs, "FormGeoBuildCircleBySide", 0);
        waitForClick(row);
        m.Answer(platform::MessageButton::Ok);
        m.Click(x + (sign < 0 ? 5 : -5) + 0.2, y + (sign < 0 ? 5 : -5) + 0.2);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() == 0; }));
        EXPECT_EQ(CurrentMapTool, ctCircleAtNode);
        EXPECT_EQ(m.W->FBuildMessage, QStringLiteral("Ожидание..."));
        m.Move(x, y);
        ASSERT_TRUE(m.W->FDraftFeature.has_value());
        EXPECT_EQ(m.W->FBuildMessage.startsWith(QStringLiteral("Радиус: -")), sign < 0);
        m.Click(x, y);
        const double area = m.Rows()[size_t(row - 1)].Area;
        if (sign < 0)
            EXPECT_LT(area, 10000 - 1);
        else
            EXPECT_GT(area, 10000 + 1);
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    }
    EXPECT_EQ(cosmetic->FeatureCount(), cosmeticObjects);
    // The red marker was on the cosmetic layer while each question was open, and only then.
    ASSERT_FALSE(m.Watch.MarkersAtQuestion.isEmpty());
    for (int n : m.Watch.MarkersAtQuestion)
        EXPECT_EQ(n, cosmeticObjects + 1);
    EXPECT_TRUE(m.Errors().isEmpty());
}
