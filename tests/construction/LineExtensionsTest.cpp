// Extending polylines from the main window's commands on a shared table: by a typed length, with
// the mouse, to the crossing of two lines and to another object; the lines read back through GDAL.
#include "MouseConstructionWindow.h"

#include "construction/ConstructionSettings.h"

using namespace mousetest;

namespace {

// The last node of row Row's line.
XY LastNode(const std::vector<Row>& Rows, int Row)
{
    const Ring& line = Rows.at(size_t(Row - 1)).Rings.at(0);
    return line.back();
}

const Ring Base = {{0, 0}, {10, 0}};

} // namespace

TEST_F(RealMapWindows, LinesAreExtendedByALengthToTheirCrossingAndToAnotherObject)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Line(Map, Base));                                          // 1: +5
        f.Add(Line(Map, Base));                                          // 2: -5
        f.Add(Line(Map, Base));                                          // 3: crossing with 4
        f.Add(Line(Map, {{20, -5}, {20, 5}}));                           // 4
        f.Add(Line(Map, Base));                                          // 5: behind, with 6
        f.Add(Line(Map, {{-5, -5}, {-5, 5}}));                           // 6
        f.Add(Line(Map, Base));                                          // 7: parallel, with 8
        f.Add(Line(Map, {{0, 3}, {10, 3}}));                             // 8
        f.Add(Line(Map, Base));                                          // 9: to the square 10
        f.Add(Region(Map, {{{20, 5}, {20, -5}, {30, -5}, {30, 5}}}));    // 10
        f.Add(Line(Map, Base));                                          // 11: to the line 12
        f.Add(Line(Map, {{20, -10}, {20, 10}}));                         // 12
        f.Add(Line(Map, Base));                                          // 13: to the last side of 14
        f.Add(Line(Map, {{5, 10}, {15, 10}, {20, -10}}));                // 14
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(50, 50))); // 15
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    EXPECT_EQ(m.Action("ACT_GEOBUILD_CONT_LINE")->toolTip(),
              QStringLiteral("Продление линии (для выделенной ломаной на редактируемом слое)"));

    // "Продление линии", "Задать вручную": 5 lengthens, -5 shortens.
    for (const auto& [row, length, x] : {std::tuple{1, "5", 15.0}, std::tuple{2, "-5", 5.0}}) {
        SCOPED_TRACE(length);
        testsupport::DialogScripts dialogs;
        constructiontest::Offered offered;
        AnswerMode(dialogs, "FormGeoBuildContLine", 1, QString::fromLatin1(length), &offered);
        m.Select({row});
        m.Trigger("ACT_GEOBUILD_CONT_LINE");
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(offered[QStringLiteral("LabelLengthUnit")], QStringLiteral("м"));
        const XY end = LastNode(m.Rows(), row);
        EXPECT_DOUBLE_EQ(end.first, x);
        EXPECT_DOUBLE_EQ(end.second, 0);
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    }
    // The next dialog shows the last mode and length.
    {
        testsupport::DialogScripts dialogs;
        constructiontest::Offered offered;
        dialogs.Then([&](QDialog& D) {
            offered[QStringLiteral("mode")] =
                QString::number(D.findChild<QComboBox*>(QStringLiteral("ComboBoxSet"))->currentIndex());
            offered[QStringLiteral("length")] =
                D.findChild<QLineEdit*>(QStringLiteral("EditLength1"))->text();
            D.findChild<QPushButton*>(QStringLiteral("BCancel"))->click();
        });
        m.Select({1});
        m.Trigger("ACT_GEOBUILD_CONT_LINE");
        EXPECT_EQ(offered[QStringLiteral("mode")], QStringLiteral("1"));
        EXPECT_EQ(offered[QStringLiteral("length")], QStringLiteral("-5"));
        EXPECT_DOUBLE_EQ(LastNode(m.Rows(), 1).first, 15);
    }

    // "Продление линий до пересечения": both last nodes meet at (20, 0).
    m.Select({3, 4});
    m.Trigger("ACT_GEOBUILD_CONT_TOSELFCROSS");
    std::vector<Row> rows = m.Rows();
    ExpectRing(rows[2].Rings[0], {{0, 0}, {20, 0}});
    ExpectRing(rows[3].Rings[0], {{20, -5}, {20, 0}});
    EXPECT_TRUE(m.Warnings().empty());
    // A line behind the first one's start, and a parallel one: nothing changes.
    for (const auto& [a, b] : {std::pair{5, 6}, std::pair{7, 8}}) {
        SCOPED_TRACE(a);
        m.Select({a, b});
        m.Trigger("ACT_GEOBUILD_CONT_TOSELFCROSS");
        ASSERT_FALSE(m.Warnings().empty());
        EXPECT_EQ(m.Warnings().back(), QStringLiteral("Объекты не пересекаются."));
        rows = m.Rows();
        ExpectRing(rows[size_t(a - 1)].Rings[0], Base);
    }

    // "Продление линии до объекта": to the square's nearer side, with a point in the cosmetic layer.
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    // The table the program starts with.
    ConstructionParams.ExtendToObjectTable = CosmeticLayerName;
    const int cosmeticBefore = cosmetic->FeatureCount();
    const auto extendTo = [&](int LineRow, int TargetRow, bool Point) {
        testsupport::DialogScripts dialogs;
        dialogs.Then([&](QDialog&) {
            auto* check = qobject_cast<QCheckBox*>(m.Dialog.FieldControl(QStringLiteral("B0")));
            auto* table = qobject_cast<QComboBox*>(m.Dialog.FieldControl(QStringLiteral("B1")));
            ASSERT_NE(check, nullptr);
            ASSERT_NE(table, nullptr);
            check->setChecked(Point);
            // The remembered table is chosen.
            EXPECT_EQ(table->currentText(), CosmeticLayerName);
            EXPECT_GE(table->currentIndex(), 0);
            m.Dialog.BSave->click();
            if (m.Dialog.isVisible()) {
                ADD_FAILURE() << "refused: "
                              << m.Balloons(QStringLiteral("Предупреждение")).join("|").toStdString();
                m.Dialog.reject();
            }
        });
        m.Select({LineRow});
        m.Trigger("ACT_GEOBUILD_CONT_TOOBJ");
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(m.W->WaitsForSelection(moExtendToObject));
        m.Answer(platform::MessageButton::Ok); // "Использовать выделенный объект?"
        m.Select({TargetRow});
        EXPECT_TRUE(drawtest::WaitUntil([&] { return !m.W->WaitsForSelection(moExtendToObject); }));
    };
    extendTo(9, 10, true);
    EXPECT_EQ(m.Dialog.windowTitle(), QStringLiteral("Точки в пересечениях объектов"));
    ASSERT_TRUE(drawtest::WaitUntil([&] { return LastNode(m.Rows(), 9).first == 20; }));
    EXPECT_DOUBLE_EQ(LastNode(m.Rows(), 9).second, 0);
    ASSERT_EQ(cosmetic->FeatureCount(), cosmeticBefore + 1);
    const engine::Feature point = cosmetic->AllFeatures().Item(cosmetic->FeatureCount());
    EXPECT_EQ(point.Type(), engine::FeatureType::Symbol);
    EXPECT_DOUBLE_EQ(point.Point().X, 20);
    EXPECT_DOUBLE_EQ(point.Point().Y, 0);
    EXPECT_TRUE(m.HintShown(QStringLiteral("Выделите объект (ломаная или многоугольник),\rк которому нужно "
                                           "продлить линию.")));

    // To a two-node line, and to a line whose last side alone meets the extension.
    extendTo(11, 12, false);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return LastNode(m.Rows(), 11).first == 20; }));
    extendTo(13, 14, false);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return LastNode(m.Rows(), 13).first == 17.5; }));
    EXPECT_DOUBLE_EQ(LastNode(m.Rows(), 13).second, 0);
    EXPECT_EQ(cosmetic->FeatureCount(), cosmeticBefore + 1);

    // A point as the target: the question, and OK keeps waiting; the command given again ends it.
    {
        testsupport::DialogScripts dialogs;
        dialogs.Then([&](QDialog&) { m.Dialog.BSave->click(); });
        m.Select({9});
        m.Trigger("ACT_GEOBUILD_CONT_TOOBJ");
        m.Answer(platform::MessageButton::Ok); // "Использовать выделенный объект?"
        m.Answer(platform::MessageButton::Ok); // "Выбрать другой объект?"
        m.Select({15});
        ASSERT_TRUE(drawtest::WaitUntil([&] {
            return m.Asked(QStringLiteral("Объект, до которого продлевают линию, должен быть ломаной или "
                                          "многоугольником.\rВыбрать другой объект?"));
        }));
        EXPECT_TRUE(m.W->WaitsForSelection(moExtendToObject));
        EXPECT_DOUBLE_EQ(LastNode(m.Rows(), 9).first, 20);
        QAction* command = m.Action("ACT_GEOBUILD_CONT_TOOBJ");
        EXPECT_TRUE(drawtest::WaitUntil([&] { return command->isChecked() && command->isEnabled(); }));
        command->trigger();
        EXPECT_FALSE(m.W->WaitsForSelection(moExtendToObject));
        EXPECT_TRUE(drawtest::WaitUntil([&] { return !command->isChecked(); }));
    }
    EXPECT_TRUE(m.Errors().empty());
}

TEST_F(RealMapWindows, TheExtensionFollowsTheMouseAndTheClickFixesIt)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Line(Map, Base));
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    const auto start = [&] {
        testsupport::DialogScripts dialogs;
        AnswerMode(dialogs, "FormGeoBuildContLine", 0);
        m.Select({1});
        m.Trigger("ACT_GEOBUILD_CONT_LINE");
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(CurrentMapTool, ctExtendLine);
        EXPECT_TRUE(m.W->FDrawing);
        EXPECT_TRUE(m.Action("ACT_GEOBUILD_CONT_LINE")->isChecked());
    };

    // On the perpendicular through the last node: no preview, and the click changes nothing.
    start();
    m.Move(10, 5);
    EXPECT_FALSE(m.W->FDraftFeature.has_value());
    m.Click(10, 5);
    ExpectRing(m.Rows()[0].Rings[0], Base);
    // The measured 0 is not kept for the next dialog, which would refuse it unseen.
    EXPECT_DOUBLE_EQ(ConstructionParams.ExtendLineLength, 1);
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_FALSE(m.W->FDrawing);

    // Behind the node the preview runs back along the line, the length is remembered negative and
    // the click shortens the line.
    start();
    m.Move(7, 3);
    ASSERT_TRUE(m.W->FDraftFeature.has_value());
    const engine::Feature preview = m.W->CreationLayer()->GetFeatureByID(m.W->FDraftFeature->FeatureKey());
    ASSERT_EQ(preview.Parts().Count(), 1);
    EXPECT_EQ(preview.Parts().Item(1).Item(1), engine::Point(10, 0));
    EXPECT_EQ(preview.Parts().Item(1).Item(2), engine::Point(7, 0));
    EXPECT_DOUBLE_EQ(ConstructionParams.ExtendLineLength, -3);
    m.Move(13, -2);
    EXPECT_DOUBLE_EQ(ConstructionParams.ExtendLineLength, 3);
    m.Click(8, 4);
    ExpectRing(m.Rows()[0].Rings[0], {{0, 0}, {8, 0}});
    EXPECT_DOUBLE_EQ(ConstructionParams.ExtendLineLength, -2);
    EXPECT_FALSE(m.W->FDraftFeature.has_value());
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_TRUE(m.Errors().empty());
}
