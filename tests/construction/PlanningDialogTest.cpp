// "Проектирование" on its own: the derived count, the checks of the three buttons with the balloon
// and the field each refusal points at, the confirmations with their numbers, and the filters
// idle while the caller fills the fields.
#include "common/WidgetInput.h"
#include "construction/TFormGeoBuildPlanning.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using platform::MessageKind;

// The dialog as the plot design fills it: a figure of FullArea, one table chosen.
struct FilledDialog {
    TFormGeoBuildPlanning D;
    explicit FilledDialog(double FullArea, bool WithTable = true)
    {
        // The flag keeps the edit handlers idle while the fields are set, and nothing recounts
        // when it drops again, so a freshly filled dialog still shows "-" as its derived count.
        D.FLoading = true;
        D.LabelCaption->setText(QStringLiteral("Параллельно прямой:"));
        // The derived count is taken from this number, not from the text of EditFullSquare: the
        // test of the idle filters sets only FFullArea to 10 and still gets 4 for an area of 2.5.
        D.FFullArea = FullArea;
        D.EditFullSquare->setText(QString::number(FullArea, 'f', 4));
        D.EditInputSquare->setText(QStringLiteral("0.0000"));
        D.EditInputCount->setText(QStringLiteral("0"));
        // Left empty, the combo box has no current table, which is the state the "Таблица не
        // выбрана." refusals need.
        if (WithTable) {
            D.ComboBoxTables->addItems({QStringLiteral("участки"), QStringLiteral("Косметический слой")});
            D.ComboBoxTables->setCurrentIndex(0);
        }
        D.FLoading = false;
        D.show();
    }
    void Enter(const QString& Area, const QString& Count)
    {
        // Outside FLoading both setText calls reach the edit handlers, so a case that needs its
        // text untouched must raise the flag around Enter.
        D.EditInputSquare->setText(Area);
        D.EditInputCount->setText(Count);
    }
};

} // namespace

TEST(PlanningDialog, LayoutAndTheDerivedCount)
{
    FilledDialog f(10);
    TFormGeoBuildPlanning& d = f.D;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Проектирование"));
    EXPECT_EQ(d.BOk1->text(), QStringLiteral("Отрезать"));
    EXPECT_EQ(d.BOk2->text(), QStringLiteral("Проектировать"));
    EXPECT_EQ(d.BOk3->text(), QStringLiteral("Разрезать"));
    EXPECT_EQ(d.BCancel->text(), QStringLiteral("Отменить"));
    EXPECT_TRUE(d.BOk2->isDefault());
    EXPECT_EQ(d.CheckBoxBad->text(), QStringLiteral("Не стандартная конфигурация"));
    EXPECT_FALSE(d.CheckBoxBad->isChecked());
    EXPECT_TRUE(d.EditFullSquare->isReadOnly());
    EXPECT_TRUE(d.EditFullCount->isReadOnly());
    // No area yet: "-".
    EXPECT_EQ(d.EditFullCount->text(), QStringLiteral("-"));
    // Shown is 10 divided by Area with 15 significant digits: 10 / 3 gives 3.33333333333333 and 10
    // / 0.0003 gives 33333.3333333333. Zero and empty text give "-" instead of a quotient. All
    // rows go through one dialog, so "0" straight after "4" also proves that the old 2.5 is wiped.
    const struct {
        const char* Area;
        const char* Shown;
    } cases[] = {{"3", "3.33333333333333"},     {"4", "2.5"}, {"0", "-"}, {"", "-"}, {"2.5", "4"},
                 {"0.0003", "33333.3333333333"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Area);
        d.EditInputSquare->setText(QString::fromLatin1(c.Area));
        EXPECT_EQ(d.EditFullCount->text(), QString::fromLatin1(c.Shown));
    }
}

TEST(PlanningDialog, FiltersAndTheDerivedCountStayIdleWhileTheCallerFills)
{
    // A bare dialog, because FilledDialog drops FLoading before its constructor ends and this test
    // has to write while the flag is up. The comma, the letters and the "-" must survive although
    // both an area and FFullArea are present.
    TFormGeoBuildPlanning d;
    d.FLoading = true;
    d.FFullArea = 10;
    d.EditInputSquare->setText(QStringLiteral("3,5abc"));
    d.EditInputCount->setText(QStringLiteral("1x2"));
    EXPECT_EQ(d.EditInputSquare->text(), QStringLiteral("3,5abc"));
    EXPECT_EQ(d.EditInputCount->text(), QStringLiteral("1x2"));
    EXPECT_EQ(d.EditFullCount->text(), QStringLiteral("-"));
    d.FLoading = false;
    // Typed by the user: letters dropped from the count, the area kept a decimal number.
    d.EditInputCount->clear();
    testsupport::TypeText(d.EditInputCount, QStringLiteral("1a2b"));
    EXPECT_EQ(d.EditInputCount->text(), QStringLiteral("12"));
    d.EditInputSquare->clear();
    // The comma becomes a point and the x is dropped; the derived count then follows the cleaned
    // text, 10 / 2.5 = 4.
    testsupport::TypeText(d.EditInputSquare, QStringLiteral("2,5x"));
    EXPECT_EQ(d.EditInputSquare->text(), QStringLiteral("2.5"));
    EXPECT_EQ(d.EditFullCount->text(), QStringLiteral("4"));
}

TEST(PlanningDialog, RefusalsPointAtTheirFieldAndKeepTheDialogOpen)
{
    const QString tooMany = QStringLiteral("Кол-во участков не может быть больше \"3.33333333333333\".");
    // Buttons 1 and 3 hold the count against 10 / Area: 3 is too many for an area of 4 (2.5), and
    // 4 for an area of 3 (3.33333333333333). For button 2 either value is enough, so only both at
    // zero are refused as missing. A zero area reads as not entered, while a negative one has its
    // own text. The rows without a table carry numbers that pass, which leaves the table as the
    // only thing to refuse.
    const struct {
        const char* Area;
        const char* Count;
        int Button; // 1, 2, 3
        bool WithTable;
        QString Text;
        const char* Field;
    } cases[] = {
        {"4", "3", 1, true, QStringLiteral("Кол-во участков не может быть больше \"2.5\"."),
         "EditInputCount"},
        {"3", "4", 1, true, tooMany, "EditInputCount"},
        {"3", "4", 3, true, tooMany, "EditInputCount"},
        {"0", "3", 1, true, QStringLiteral("Не введена площадь участков."), "EditInputSquare"},
        {"-1", "3", 3, true, QStringLiteral("Площадь не может быть меньше или равной 0."), "EditInputSquare"},
        {"3", "", 1, true, QStringLiteral("Не введено кол-во участков."), "EditInputCount"},
        {"3", "3", 1, false, QStringLiteral("Таблица не выбрана."), "ComboBoxTables"},
        {"0", "0", 2, true,
         QStringLiteral("Для проектирования необходимо ввести площадь или кол-во участков."),
         "EditInputSquare"},
        {"11", "0", 2, true, QStringLiteral("Площадь не может быть больше площади фигуры."),
         "EditInputSquare"},
        {"-2", "0", 2, true, QStringLiteral("Площадь не может быть меньше или равной 0."), "EditInputSquare"},
        {"4", "0", 2, false, QStringLiteral("Таблица не выбрана."), "ComboBoxTables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Area) + " " + c.Count + " button " + std::to_string(c.Button));
        platform::RecordingMessageService messages;
        FilledDialog f(10, c.WithTable);
        // Since the handlers are idle, the derived count still reads "-" when the button is
        // pressed, so the limit quoted in the refusal has to be worked out by the click itself.
        f.D.FLoading = true; // the raw texts, unfiltered
        f.Enter(QString::fromLatin1(c.Area), QString::fromLatin1(c.Count));
        f.D.FLoading = false;
        QPushButton* button = c.Button == 1 ? f.D.BOk1 : c.Button == 2 ? f.D.BOk2 : f.D.BOk3;
        button->click();
        EXPECT_TRUE(f.D.isVisible());
        // The checks come before the confirmation: a refused entry must not reach the question.
        EXPECT_TRUE(messages.OfKind(MessageKind::Question).isEmpty());
        const auto balloons = messages.OfKind(MessageKind::Balloon);
        // ASSERT rather than EXPECT, because the next lines index the first balloon and follow its
        // Control pointer.
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(balloons[0].Text, c.Text);
        ASSERT_NE(balloons[0].Balloon.Control, nullptr);
        EXPECT_EQ(balloons[0].Balloon.Control->objectName(), QString::fromLatin1(c.Field));
    }
}

TEST(PlanningDialog, EachModeConfirmsItsNumbersAndCloseWithYes)
{
    // Button numbers and modes pair up as 1 with dmCut, 2 with dmDesign and 3 with dmSplit. Design
    // fills in the missing value from the full area of 10: area 4 gives 10 / 4 = 2.5 plots, kept
    // as a fraction, and count 5 gives plots of 10 / 5 = 2.
    const struct {
        const char* Area;
        const char* Count;
        int Button;
        QString Question;
        double PlotArea, PlotCount;
        int Mode;
    } cases[] = {
        {"3", "3", 1, QStringLiteral("Отпроектировать \"3\" участок(ов) площадью \"3\" ?"), 3, 3,
         TFormGeoBuildPlanning::dmCut},
        {"3", "3", 3,
         QStringLiteral("Отрезать \"3\" участок(ов) площадью \"3\" и последний как остаток площади?"), 3, 3,
         TFormGeoBuildPlanning::dmSplit},
        // With an area the count typed is ignored.
        {"4", "7", 2, QStringLiteral("Отпроектировать \"2.5\" участок(ов) площадью \"4\" ?"), 4, 2.5,
         TFormGeoBuildPlanning::dmDesign},
        {"0", "5", 2, QStringLiteral("Отпроектировать \"5\" участок(ов) площадью \"2\" ?"), 2, 5,
         TFormGeoBuildPlanning::dmDesign},
        {"", "3", 2, QStringLiteral("Отпроектировать \"3\" участок(ов) площадью \"3.33333333333333\" ?"),
         10.0 / 3, 3, TFormGeoBuildPlanning::dmDesign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Question.toStdString());
        for (const bool confirm : {false, true}) {
            platform::RecordingMessageService messages;
            // The answer is set before the click, because the question is asked and answered
            // inside click().
            messages.Answer(confirm ? platform::MessageButton::Ok : platform::MessageButton::Cancel);
            FilledDialog f(10);
            // Ticked by hand, since a new dialog has it cleared; the last check then proves that
            // confirming leaves it alone.
            f.D.CheckBoxBad->setChecked(true);
            f.Enter(QString::fromLatin1(c.Area), QString::fromLatin1(c.Count));
            QPushButton* button = c.Button == 1 ? f.D.BOk1 : c.Button == 2 ? f.D.BOk2 : f.D.BOk3;
            button->click();
            const auto questions = messages.OfKind(MessageKind::Question);
            ASSERT_EQ(questions.size(), 1);
            EXPECT_EQ(questions[0].Text, c.Question);
            EXPECT_EQ(questions[0].Buttons, platform::MessageButton::Ok | platform::MessageButton::Cancel);
            EXPECT_TRUE(messages.OfKind(MessageKind::Balloon).isEmpty());
            EXPECT_EQ(f.D.isVisible(), !confirm);
            if (confirm) {
                EXPECT_EQ(f.D.result(), int(mrYes));
                // In the last row the field must hold 10.0 / 3 itself: the 15-digit text of the
                // question, parsed back, would be too far off for EXPECT_DOUBLE_EQ.
                EXPECT_DOUBLE_EQ(f.D.FPlotArea, c.PlotArea);
                EXPECT_DOUBLE_EQ(f.D.FPlotCount, c.PlotCount);
                EXPECT_EQ(f.D.FDesignMode, c.Mode);
                EXPECT_EQ(f.D.ComboBoxTables->currentText(), QStringLiteral("участки"));
                EXPECT_TRUE(f.D.CheckBoxBad->isChecked());
            }
        }
    }
    // "Отменить" closes as cancelled.
    platform::RecordingMessageService messages;
    FilledDialog f(10);
    // Rejected is 0, which is also the result of a dialog that was not closed yet. Planting
    // another value first makes the last check prove that "Отменить" sets the result.
    f.D.setResult(mrYes);
    f.D.BCancel->click();
    EXPECT_FALSE(f.D.isVisible());
    EXPECT_EQ(f.D.result(), int(QDialog::Rejected));
}
