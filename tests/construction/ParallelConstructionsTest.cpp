// The parallel shift of whole objects and one side moved in parallel, from the main window's
// commands with clicks on the map; the objects read back through GDAL.
#include "MouseConstructionWindow.h"

#include "construction/ConstructionSettings.h"
#include "engine/coords/Units.h"

using namespace mousetest;

namespace {

// Without Clockwise the ring goes right first and then up, counterclockwise with y upward; with it
// the same four corners are taken up first. The first corner is not repeated at the end. Running
// both ways lets a test show that the sign of a distance does not depend on the ring's direction.
Ring Square(double X, double Y, double Side, bool Clockwise = false)
{
    if (Clockwise)
        return {{X, Y}, {X, Y + Side}, {X + Side, Y + Side}, {X + Side, Y}};
    return {{X, Y}, {X + Side, Y}, {X + Side, Y + Side}, {X, Y + Side}};
}

// The extent of a row's first ring: x min, y min, x max, y max.
std::array<double, 4> Extent(const Row& R)
{
    // The bounds start inverted, so the first point replaces all four of them.
    std::array<double, 4> e = {1e300, 1e300, -1e300, -1e300};
    // Only ring 0 is measured, so further parts or holes do not count; at() throws when the row
    // has no ring.
    for (const auto& [x, y] : R.Rings.at(0)) {
        e[0] = std::min(e[0], x);
        e[1] = std::min(e[1], y);
        e[2] = std::max(e[2], x);
        e[3] = std::max(e[3], y);
    }
    return e;
}

// Compares the four bounds within 1e-6. A failure prints the index: 0 and 1 are the minimum x and
// y, 2 and 3 the maximum x and y.
void ExpectExtent(const Row& R, std::array<double, 4> Expected)
{
    const auto e = Extent(R);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(e[size_t(i)], Expected[size_t(i)], 1e-6) << i;
}

} // namespace

// One table of six objects goes through the whole test, so each block builds on the rows left by
// the one before it. Objects are selected by the numbers noted beside them, counted from 1, while
// the vector from Rows() counts from 0: object 4 is rows[3].
TEST_F(RealMapWindows, ObjectsAreShiftedInParallelOrCopiedOntoTheEditableLayer)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Square(0, 0, 10)}));                   // 1
        f.Add(Region(Map, {Square(20, 0, 10, true)}));            // 2
        f.Add(Region(Map, {Square(40, 0, 10)}));                  // 3
        f.Add(Region(Map, {Square(60, 0, 10)}));                  // 4: copied
        f.Add(Line(Map, {{0, 20}, {5, 20}, {10, 20}, {10, 30}})); // 5
        f.Add(Region(Map, {Square(80, 0, 10)}));                  // 6: with the mouse
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    EXPECT_EQ(m.Action("ACT_GEOBUILD_PARALLEL")->toolTip(),
              QStringLiteral("Параллельность (для всех выделенных объектов на редактируемом слое)"));
    // Runs one complete shift with a typed distance. The dialog script is queued before the
    // command is triggered, because the dialog is answered while the command runs. The script
    // holds references to this call's arguments, so it must have run by the time the lambda
    // returns.
    const auto shift = [&](int Row, const char* Distance, bool Copy,
                           constructiontest::Offered* Seen = nullptr) {
        testsupport::DialogScripts dialogs;
        dialogs.Then([&, Distance, Copy](QDialog& D) {
            // The offered values are read before the script changes the fields; later they would
            // show the test's own input.
            if (Seen) {
                auto* copy = D.findChild<QCheckBox*>(QStringLiteral("CheckBoxCopy"));
                (*Seen)[QStringLiteral("copy")] =
                    copy->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
                (*Seen)[QStringLiteral("enabled")] =
                    copy->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
                (*Seen)[QStringLiteral("length")] =
                    D.findChild<QLineEdit*>(QStringLiteral("EditLength1"))->text();
            }
            // Index 1 takes the distance from the edit field; index 0 leaves it to the cursor on
            // the map, as in the mouse block below.
            D.findChild<QComboBox*>(QStringLiteral("ComboBoxSet"))->setCurrentIndex(1);
            D.findChild<QLineEdit*>(QStringLiteral("EditLength1"))->setText(QString::fromLatin1(Distance));
            if (auto* copy = D.findChild<QCheckBox*>(QStringLiteral("CheckBoxCopy")); copy->isEnabled())
                copy->setChecked(Copy);
            D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        });
        m.Select({Row});
        m.Trigger("ACT_GEOBUILD_PARALLEL");
        // Nothing pending means the dialog did open and its script was used up.
        EXPECT_EQ(dialogs.Pending(), 0);
    };

    // Outward by 2 whichever way the ring runs; -2 inward.
    constructiontest::Offered first;
    // Only this first call records what the dialog offers, before the test has entered a distance
    // of its own.
    shift(1, "2", false, &first);
    EXPECT_EQ(first[QStringLiteral("length")], QStringLiteral("1"));
    EXPECT_EQ(first[QStringLiteral("copy")], QStringLiteral("0"));
    // Object 2 has its ring clockwise, yet the same positive 2 must enlarge it.
    shift(2, "2", false);
    shift(3, "-2", false);
    std::vector<Row> rows = m.Rows();
    ASSERT_EQ(rows.size(), 6u);
    ExpectExtent(rows[0], {-2, -2, 12, 12});
    // The area checks the corners, which the extent cannot: 14 x 14 = 196 needs square corners,
    // while rounded ones would have the same extent but an area of about 192.6.
    EXPECT_NEAR(rows[0].Area, 196, 1e-6);
    ExpectExtent(rows[1], {18, -2, 32, 12});
    EXPECT_NEAR(rows[1].Area, 196, 1e-6);
    // Each side moves 2 inward, so 40..50 becomes 42..48 and the area 6 x 6 = 36.
    ExpectExtent(rows[2], {42, 2, 48, 8});
    EXPECT_NEAR(rows[2].Area, 36, 1e-6);

    // With a copy the first stays and the second is added.
    shift(4, "2", true);
    rows = m.Rows();
    ASSERT_EQ(rows.size(), 7u);
    // The copy is appended as the seventh row, so the indexes of the earlier objects stay valid
    // for the checks that follow.
    ExpectExtent(rows[3], {60, 0, 70, 10});
    ExpectExtent(rows[6], {58, -2, 72, 12});

    // A polyline: its middle node on a straight run moves square to the run like the ends.
    shift(5, "2", false);
    // A positive distance moves the line to the right of its direction: the run along x drops from
    // y 20 to 18, the run upward goes from x 10 to 12. The corner is where the two shifted runs
    // meet, (12, 18).
    ExpectRing(m.Rows()[4].Rings[0], {{0, 18}, {5, 18}, {12, 18}, {12, 30}});

    // With the mouse: the cursor 3 right of the square's right side makes it 3 larger all round.
    {
        testsupport::DialogScripts dialogs;
        AnswerMode(dialogs, "FormGeoBuildParallel", 0);
        m.Select({6});
        m.Trigger("ACT_GEOBUILD_PARALLEL");
        EXPECT_EQ(CurrentMapTool, ctParallelShift);
        m.Move(93, 5);
        ASSERT_TRUE(m.W->FDraftFeature.has_value());
        m.Click(93, 5);
        // The right side was at x = 90, so a cursor at 93 gives 3, and the square 80..90 by 0..10
        // grows to 77..93 by -3..13.
        ExpectExtent(m.Rows()[5], {77, -3, 93, 13});
        // The distance found with the mouse is also kept in the shared settings, just as a typed
        // one would be.
        EXPECT_DOUBLE_EQ(ConstructionParams.ParallelShiftDistance, 3);
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
        EXPECT_FALSE(m.W->FDraftFeature.has_value());
    }

    // An object of another layer is always copied onto the editable layer.
    const QString other = Scratch.file(QStringLiteral("shared/other.tab"));
    testsupport::WriteSquareTable(other, 200, 0, 10);
    ASSERT_TRUE(m.W->OpenLayers({other}, true));
    TMapXLayer* otherRec = m.W->FindRecord(QStringLiteral("other"));
    ASSERT_NE(otherRec, nullptr);
    {
        testsupport::DialogScripts dialogs;
        constructiontest::Offered seen;
        dialogs.Then([&](QDialog& D) {
            auto* copy = D.findChild<QCheckBox*>(QStringLiteral("CheckBoxCopy"));
            seen[QStringLiteral("copy")] = copy->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            seen[QStringLiteral("enabled")] = copy->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
            D.findChild<QComboBox*>(QStringLiteral("ComboBoxSet"))->setCurrentIndex(1);
            D.findChild<QLineEdit*>(QStringLiteral("EditLength1"))->setText(QStringLiteral("1"));
            D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        });
        // The editable layer's selection is emptied first, so that the square of the other layer
        // is the only source object.
        m.Rec->Layer->Selection().ClearSelection();
        otherRec->Layer->Selection().Replace(otherRec->Layer->AllFeatures());
        // The selections were changed on the layers themselves and not through m.Select, so the
        // window's selection info is updated before the command runs.
        m.W->UpdateSelectionInfo(false);
        m.Trigger("ACT_GEOBUILD_PARALLEL");
        EXPECT_EQ(seen[QStringLiteral("copy")], QStringLiteral("1"));
        EXPECT_EQ(seen[QStringLiteral("enabled")], QStringLiteral("0"));
        // The script never touched the check box, so the copy setting comes from the command's own
        // choice.
        EXPECT_TRUE(ConstructionParams.ParallelShiftCopy);
        rows = m.Rows();
        ASSERT_EQ(rows.size(), 8u);
        // The copy lands in the editable table, 200..210 widened by 1 to 199..211, while the
        // source layer still has its one object.
        ExpectExtent(rows[7], {199, -1, 211, 11});
        EXPECT_EQ(otherRec->Layer->FeatureCount(), 1);
        otherRec->Layer->Selection().ClearSelection();
    }

    // A polyline while the editable layer takes regions only: the kind warning, no dialog.
    {
        testsupport::DialogScripts dialogs;
        // Restricts the layer to polygons, while object 5 is a polyline. The refusal has to come
        // before the dialog, hence the check that none was shown.
        m.Rec->PreferredKind = int(TObjectKind::Polygon);
        m.Select({5});
        m.Trigger("ACT_GEOBUILD_PARALLEL");
        EXPECT_TRUE(dialogs.Shown.isEmpty());
        ASSERT_FALSE(m.Warnings().isEmpty());
        EXPECT_TRUE(
            m.Warnings().back().startsWith(QStringLiteral("Для слоя \"plots\" разрешено создавать только "
                                                          "объекты \"")));
        // Lifts the restriction again, since the record belongs to the window and not to this
        // block.
        m.Rec->PreferredKind = 0;
    }
    EXPECT_TRUE(m.Errors().isEmpty());
}

// Follows the side command through its steps: select an object, give the command, click near a
// side, answer the question, then set the distance in the dialog or on the map. Cancel, a zero
// distance and a click too far away are tried along the way.
TEST_F(RealMapWindows, OneSideIsPickedNearAClickAndMovedInParallel)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Square(0, 0, 10)}));     // 1
        f.Add(Region(Map, {Square(20, 0, 10)}));    // 2: with the mouse
        f.Add(Region(Map, {Square(1000, 0, 100)})); // 3: at 20 m a screen centimetre
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    // The expected messages give areas as plain numbers such as 120, which hold for square metres.
    m.Map().SetAreaUnit(engine::unit::SquareMeter);
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    // The marker is an extra object on the cosmetic layer, so the count before any click is the
    // base for checking that it comes and goes.
    const int cosmeticObjects = cosmetic->FeatureCount();
    const QString sideQuestion = QStringLiteral("Использовать сторону: ");
    // Counts the side questions since the start of the test, not since the last click; later
    // blocks therefore compare with a count taken beforehand.
    const auto questions = [&] {
        int n = 0;
        for (const QString& q : m.Texts(platform::MessageKind::Question))
            n += q.startsWith(sideQuestion) ? 1 : 0;
        return n;
    };
    const auto waitForClick = [&](int Row) {
        m.Select({Row});
        m.Trigger("ACT_GEOBUILD_PARALLELSIDE");
        EXPECT_TRUE(m.W->WaitsForClick(moParallelSide));
        EXPECT_EQ(CurrentMapTool, mtClickWait);
    };

    // Cancel on the question of a one-part object: no side, no dialog, no balloon; the wait goes on.
    {
        testsupport::DialogScripts dialogs;
        waitForClick(1);
        EXPECT_TRUE(m.HintShown(
            QStringLiteral("Щелкните мышкой возле стороны,\rкоторую нужно отстроить параллельно.")));
        // The answer is set before the click, since the question it is meant for opens as a result
        // of that click.
        m.Answer(platform::MessageButton::Cancel);
        m.Click(10.5, 5);
        // The second step is started by a timer after the click, so the test waits for the
        // question instead of checking at once.
        ASSERT_TRUE(drawtest::WaitUntil([&] { return questions() == 1; }));
        EXPECT_TRUE(dialogs.Shown.isEmpty());
        EXPECT_TRUE(m.Balloons(QStringLiteral("Предупреждение")).isEmpty());
        EXPECT_TRUE(m.W->WaitsForClick(moParallelSide));
        EXPECT_EQ(cosmetic->FeatureCount(), cosmeticObjects);
        // Near the corner two sides of the part are near: only the first is offered.
        m.Click(10.3, 10.3);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return questions() == 2; }));
        const QStringList asked = m.Texts(platform::MessageKind::Question);
        // The click is 0.3 from both the right and the top side. The ring runs bottom, right, top,
        // so the right side comes first and is the one named.
        EXPECT_EQ(asked.back(), QStringLiteral("Использовать сторону: 10,0; 10,10 ?"));
        // The command given again ends the wait.
        m.Trigger("ACT_GEOBUILD_PARALLELSIDE");
        EXPECT_FALSE(m.W->WaitsForClick(moParallelSide));
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    }

    // Distance 0 is refused even in map mode; then 2 typed moves the side outward.
    {
        testsupport::DialogScripts dialogs;
        constructiontest::Offered offered;
        dialogs.Then([&](QDialog& D) {
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Сторону параллельно"));
            offered[QStringLiteral("mode")] =
                QString::number(D.findChild<QComboBox*>(QStringLiteral("ComboBoxSet"))->currentIndex());
            auto* edit = D.findChild<QLineEdit*>(QStringLiteral("EditLength1"));
            offered[QStringLiteral("length")] = edit->text();
            // Zero is entered while the mode is still the offered index 0, where the distance
            // would come from the map; it must be refused all the same.
            edit->setText(QStringLiteral("0"));
            D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
            // The refusal leaves the dialog open, so the same script can correct the entry and
            // press the button again.
            EXPECT_TRUE(D.isVisible());
            D.findChild<QComboBox*>(QStringLiteral("ComboBoxSet"))->setCurrentIndex(1);
            edit->setText(QStringLiteral("2"));
            D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        });
        waitForClick(1);
        m.Answer(platform::MessageButton::Ok);
        m.Click(10.5, 5);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() == 0; }));
        EXPECT_EQ(offered[QStringLiteral("mode")], QStringLiteral("0"));
        EXPECT_EQ(offered[QStringLiteral("length")], QStringLiteral("1"));
        EXPECT_TRUE(m.Balloons(QStringLiteral("Предупреждение"))
                        .contains(QStringLiteral("Расстояние не может быть равным 0.")));
        // Moving a side of length 10 outward by 2 adds 20 to the area of 100.
        EXPECT_EQ(m.W->FBuildMessage, QStringLiteral("Дистанция: 2\rНовая площадь: 120"));
        const std::vector<Row> rows = m.Rows();
        // Only the right side moves, from x = 10 to 12; the other three bounds stay, unlike in the
        // shift of a whole object.
        ExpectExtent(rows[0], {0, 0, 12, 10});
        EXPECT_NEAR(rows[0].Area, 120, 1e-6);
        EXPECT_EQ(ConstructionParams.ParallelSidePart, 1);
        EXPECT_EQ(cosmetic->FeatureCount(), cosmeticObjects);
        EXPECT_FALSE(m.W->WaitsForClick(moParallelSide));
    }

    // Map mode: the preview follows the cursor with its message, the click fixes the side.
    {
        testsupport::DialogScripts dialogs;
        AnswerMode(dialogs, "FormGeoBuildParallelBySide", 0);
        waitForClick(2);
        m.Answer(platform::MessageButton::Ok);
        m.Click(20, 5.3);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() == 0; }));
        EXPECT_EQ(CurrentMapTool, ctParallelSide);
        // No distance is known until the cursor moves, so the message first says that it is
        // waiting.
        EXPECT_EQ(m.W->FBuildMessage, QStringLiteral("Ожидание..."));
        m.Move(17, 5);
        ASSERT_TRUE(m.W->FDraftFeature.has_value());
        EXPECT_EQ(m.W->FBuildMessage, QStringLiteral("Дистанция: 3\rНовая площадь: 130"));
        // The click is at 16, not at the previewed 17, which shows that the click's own position
        // fixes the side: 20 - 16 = 4, and the extent starts at 16.
        m.Click(16, 5);
        ExpectExtent(m.Rows()[1], {16, 0, 30, 10});
        EXPECT_EQ(CurrentMapTool, mtSelectPoint);
        EXPECT_EQ(cosmetic->FeatureCount(), cosmeticObjects);
    }

    // With 3 mm at 20 m a screen centimetre a side 5 m away is found, one 7 m away is not.
    {
        engine::Map& map = m.Map();
        // A map width of 20 times the paper width gives 20 m a screen centimetre, so the 3 mm
        // tolerance is 0.3 x 20 = 6 m. The right side of object 3 is at x = 1100: a click at 1107
        // misses it, one at 1105 finds it.
        map.ZoomTo(20 * map.PaperWidth(), 1050, 50);
        EXPECT_EQ(m.W->GetScaleText(), QStringLiteral("1см = 20.0000 м"));
        waitForClick(3);
        m.Click(1107, 50);
        // The list still holds the balloon about the zero distance from the earlier block, so it
        // is filtered by the word that begins the side warning.
        ASSERT_TRUE(drawtest::WaitUntil([&] {
            return !m.Balloons(QStringLiteral("Предупреждение")).filter(QStringLiteral("Сторона")).isEmpty();
        }));
        EXPECT_EQ(m.Balloons(QStringLiteral("Предупреждение")).filter(QStringLiteral("Сторона")).back(),
                  QStringLiteral("Сторона не обнаружена. В пределах 3 мм."));
        // A miss does not end the wait, so the next click needs no new command.
        EXPECT_TRUE(m.W->WaitsForClick(moParallelSide));
        const int before = questions();
        m.Answer(platform::MessageButton::Cancel);
        m.Click(1105, 50);
        ASSERT_TRUE(drawtest::WaitUntil([&] { return questions() == before + 1; }));
        EXPECT_EQ(m.Texts(platform::MessageKind::Question).back(),
                  QStringLiteral("Использовать сторону: 1100,0; 1100,100 ?"));
        // Cancel leaves the wait on, so the command is given once more to end it.
        m.Trigger("ACT_GEOBUILD_PARALLELSIDE");
    }
    // The red marker was on the cosmetic layer while each question was open, and only then.
    ASSERT_FALSE(m.Watch.MarkersAtQuestion.isEmpty());
    // Each recorded number counts all objects on the cosmetic layer, so one marker shows as the
    // base count plus one.
    for (int n : m.Watch.MarkersAtQuestion)
        EXPECT_EQ(n, cosmeticObjects + 1);
    EXPECT_TRUE(m.Errors().isEmpty());
}

// The first click sets the point the perpendicular starts from, the second only picks the sides;
// the resulting lines are added as new rows of the same table.
TEST_F(RealMapWindows, APerpendicularIsDroppedOntoTheSidesNearTheSecondClick)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Square(0, 0, 10)}));
        // Two parts whose sides lie half a metre apart.
        f.Add(Region(Map, {Square(100, 0, 10), {{100, -0.5}, {110, -0.5}, {110, -10.5}, {100, -10.5}}}));
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    EXPECT_EQ(m.Action("ACT_GEOBUILD_PERP_TOLINE")->toolTip(),
              QStringLiteral("Опустить перпендикуляр на линию (выделить точку и линию)"));
    m.Select({1});
    m.Trigger("ACT_GEOBUILD_PERP_TOLINE");
    EXPECT_EQ(CurrentMapTool, ctPerpendicularToLine);
    EXPECT_TRUE(m.HintShown(
        QStringLiteral("Щелкните мышкой в точке, откуда опустить,\rпотом щелкните на сторону объекта.")));
    m.Click(5, 5);
    // The click picks the bottom side at x = 3, but the foot lies straight below the first click,
    // at (5, 0), and not where the side was clicked.
    m.Click(3, 0.2);
    std::vector<Row> rows = m.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Type, wkbLineString);
    ExpectRing(rows[2].Rings[0], {{5, 5}, {5, 0}});
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);

    // A click near the sides of two parts makes a line to each.
    m.Select({2});
    m.Trigger("ACT_GEOBUILD_PERP_TOLINE");
    m.Click(105, 5);
    // Halfway between the sides at y = 0 and y = -0.5, the click is 0.25 from each. Both get a
    // line from (105, 5), of lengths 5 and 5.5, in the order of the parts.
    m.Click(103, -0.25);
    rows = m.Rows();
    ASSERT_EQ(rows.size(), 5u);
    ExpectRing(rows[3].Rings[0], {{105, 5}, {105, 0}});
    ExpectRing(rows[4].Rings[0], {{105, 5}, {105, -0.5}});

    // Far from every side: the balloon and no line.
    m.Select({1});
    m.Trigger("ACT_GEOBUILD_PERP_TOLINE");
    m.Click(5, 5);
    // The click is 20 above the top side of the selected square, well outside the tolerance, so
    // the row count must stay at 5.
    m.Click(5, 30);
    EXPECT_EQ(m.Rows().size(), 5u);
    EXPECT_TRUE(m.Balloons(QStringLiteral("Предупреждение"))
                    .contains(QStringLiteral("Сторона не обнаружена. В пределах 3 мм.")));
    EXPECT_TRUE(m.Errors().isEmpty());
}
