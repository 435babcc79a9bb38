// The construction parameter dialogs on their own: the layout the user sees, the filters of the
// length fields while typing and while the caller fills them, and the checks of "Ок" with the
// balloon and the field each refusal points at.
#include "common/WidgetInput.h"
#include "construction/TFormGeoBuildCircleBySide.h"
#include "construction/TFormGeoBuildContLine.h"
#include "construction/TFormGeoBuildNotchByAngle.h"
#include "construction/TFormGeoBuildNotchByLine.h"
#include "construction/TFormGeoBuildParallel.h"
#include "construction/TFormGeoBuildParallelBySide.h"
#include "construction/TFormGeoBuildPerpendicular.h"
#include "construction/TFormGeoBuildPolar.h"
#include "construction/TFormGeoBuildSurvey.h"
#include "core/gui/EditFilters.h"
#include "platform/RecordingMessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString NotPositive = QStringLiteral("Расстояние не может быть меньше или равным 0.");

// The beep of the edit filters counted instead of sounded, for one test.
struct BeepCounter {
    int Beeps = 0;
    BeepCounter()
    {
        // The callback holds a pointer to this object, so the destructor has to take it out again;
        // otherwise a later beep would reach a counter that no longer exists.
        SetEditFilterBeep([this] { ++Beeps; });
    }
    ~BeepCounter() { SetEditFilterBeep({}); }
};

// Presses "Ок" on a shown dialog: true when it closed with OK. A refusal's balloon is in Messages.
bool PressOk(TGeoBuildDialog& D)
{
    // The result is reset first so that an earlier acceptance cannot count. The dialog must also
    // be shown before the click, because a dialog that was never visible would look closed.
    D.setResult(QDialog::Rejected);
    D.show();
    D.BOk->click();
    return !D.isVisible() && D.result() == QDialog::Accepted;
}

// What a refused "Ок" should produce: the text of the balloon and the widget it is attached to.
struct Refusal {
    QString Text;
    QWidget* At = nullptr;
};

// The one warning balloon of the last "Ок", where it points and its title.
void ExpectRefused(platform::RecordingMessageService& Messages, const Refusal& Expected)
{
    // Exactly one balloon may be recorded, so the caller clears the messages before pressing "Ок".
    // The assertion also guards the index 0 below, but it leaves only this helper and the calling
    // test goes on.
    const auto balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(balloons[0].Text, Expected.Text);
    EXPECT_EQ(balloons[0].Balloon.Icon, platform::BalloonIcon::Warning);
    EXPECT_EQ(balloons[0].Balloon.Control, Expected.At);
}

} // namespace

TEST(GeoBuildDialogs, CaptionsSizesButtonsAndFields)
{
    // Each row builds its dialog through a factory, so no state passes from one dialog to the
    // next. Fields lists object names, which are looked up with findChild.
    const struct {
        std::function<std::unique_ptr<TGeoBuildDialog>()> Make;
        const char* Caption;
        int Height;
        QStringList Fields;
    } dialogs[] = {
        {[] { return std::make_unique<TFormGeoBuildNotchByAngle>(); },
         "Угловые засечки",
         123,
         {"EditAngle1Grad", "EditAngle1Min", "EditAngle1Sec", "EditAngle2Grad", "EditAngle2Min",
          "EditAngle2Sec"}},
        {[] { return std::make_unique<TFormGeoBuildNotchByLine>(); },
         "Линейные засечки",
         123,
         {"EditLength1", "LabelLength1Unit", "EditLength2", "LabelLength2Unit"}},
        {[] { return std::make_unique<TFormGeoBuildPerpendicular>(); },
         "Построение перпендикуляров",
         123,
         {"EditLength1", "LabelLength1Unit", "EditLength2", "LabelLength2Unit"}},
        {[] { return std::make_unique<TFormGeoBuildSurvey>(); },
         "Прямая геосъемка",
         123,
         {"EditAngle1Grad", "EditAngle1Min", "EditAngle1Sec", "EditLength1", "LabelLengthUnit"}},
        {[] { return std::make_unique<TFormGeoBuildPolar>(); },
         "Полярные координаты",
         123,
         {"EditAngle1Grad", "EditAngle1Min", "EditAngle1Sec", "EditLength1", "LabelLengthUnit"}},
        {[] { return std::make_unique<TFormGeoBuildContLine>(); },
         "Продление линии",
         123,
         {"ComboBoxSet", "EditLength1", "LabelLengthUnit"}},
        {[] { return std::make_unique<TFormGeoBuildParallel>(); },
         "Параллельность",
         191,
         {"ComboBoxSet", "EditLength1", "LabelLengthUnit", "Label2", "CheckBoxCopy"}},
        {[] { return std::make_unique<TFormGeoBuildParallelBySide>(); },
         "Сторону параллельно",
         123,
         {"ComboBoxSet", "EditLength1", "LabelLengthUnit"}},
        {[] { return std::make_unique<TFormGeoBuildCircleBySide>(); },
         "Окружность от угла",
         123,
         {"ComboBoxSet", "EditLength1", "LabelLength1Unit"}},
    };
    for (const auto& row : dialogs) {
        SCOPED_TRACE(row.Caption);
        const std::unique_ptr<TGeoBuildDialog> d = row.Make();
        d->show();
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(row.Caption));
        EXPECT_EQ(d->size(), QSize(272, row.Height));
        EXPECT_EQ(d->BOk->text(), QStringLiteral("Ок"));
        EXPECT_TRUE(d->BOk->isDefault());
        EXPECT_EQ(d->BCancel->text(), QStringLiteral("Отменить"));
        // The buttons keep the same distance from the bottom in both heights: 123 - 90 = 33 and
        // 191 - 158 = 33.
        EXPECT_EQ(d->BOk->y(), row.Height == 191 ? 158 : 90);
        EXPECT_EQ(d->GroupBox1->x(), 32);
        EXPECT_EQ(d->GroupBox1->width(), 233);
        for (const QString& name : row.Fields) {
            QWidget* field = d->findChild<QWidget*>(name);
            // For labels, combo boxes and check boxes this is the only check; the casts below pick
            // out the edits and spin boxes for more.
            ASSERT_NE(field, nullptr) << name.toStdString();
            if (auto* edit = qobject_cast<QLineEdit*>(field)) {
                // The start text is a zero with four decimals, the same number of decimals that
                // the typing filter lets through.
                EXPECT_EQ(edit->text(), QStringLiteral("0.0000"));
                EXPECT_EQ(edit->x(), 106);
            }
            if (auto* spin = qobject_cast<QSpinBox*>(field)) {
                EXPECT_EQ(spin->value(), 0);
                EXPECT_EQ(spin->minimum(), 0);
                // Degrees accept 360 itself, while minutes and seconds stop at 59. The suffix of
                // the object name tells them apart.
                EXPECT_EQ(spin->maximum(), name.endsWith(QStringLiteral("Grad")) ? 360 : 59);
            }
        }
        // Cancel closes it as cancelled.
        d->BCancel->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }

    // This dialog is never shown, so its texts and the two modes must already be in place after
    // construction.
    TFormGeoBuildParallel parallel;
    EXPECT_EQ(parallel.Label2->text(),
              QStringLiteral("При отрицательном  значении построение будет в другую сторону"));
    EXPECT_TRUE(parallel.Label2->wordWrap());
    EXPECT_EQ(parallel.CheckBoxCopy->text(), QStringLiteral("Сделать копию"));
    EXPECT_EQ(parallel.ComboBoxSet->count(), 2);
    // The order of the items matters: the other tests select the mode by index, 0 for the map and
    // 1 for a typed value.
    EXPECT_EQ(parallel.ComboBoxSet->itemText(0), QStringLiteral("Показать на карте"));
    EXPECT_EQ(parallel.ComboBoxSet->itemText(1), QStringLiteral("Задать вручную"));
}

TEST(GeoBuildDialogs, TheModeChoiceShowsTheGroupOnlyForATypedValue)
{
    TFormGeoBuildContLine cont;
    TFormGeoBuildParallel parallel;
    // The combo box is paired with its dialog by hand because the loop works through the base
    // class pointer, while ComboBoxSet is taken from the concrete dialogs.
    for (auto [dialog, combo] : {std::pair<TGeoBuildDialog*, QComboBox*>{&cont, cont.ComboBoxSet},
                                 std::pair<TGeoBuildDialog*, QComboBox*>{&parallel, parallel.ComboBoxSet}}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        // Filled before the show: the show itself sets the group's visibility.
        combo->blockSignals(true);
        // With signals blocked, the change of index cannot update the group, so the visibility
        // checked after show() has to come from the show itself.
        combo->setCurrentIndex(1);
        combo->blockSignals(false);
        dialog->show();
        EXPECT_TRUE(dialog->GroupBox1->isVisible());
        // From here the signals are live, and the group must follow each change of the index while
        // the dialog is open.
        combo->setCurrentIndex(0);
        EXPECT_FALSE(dialog->GroupBox1->isVisible());
        combo->setCurrentIndex(1);
        EXPECT_TRUE(dialog->GroupBox1->isVisible());
        // The group was last visible. Changing the index silently while the dialog is hidden means
        // the next show has to hide the group, not merely keep its old state.
        dialog->hide();
        combo->blockSignals(true);
        combo->setCurrentIndex(0);
        combo->blockSignals(false);
        dialog->show();
        EXPECT_FALSE(dialog->GroupBox1->isVisible());
    }
}

TEST(GeoBuildDialogs, OkChecksRefuseWithTheirBalloonsInOrder)
{
    platform::RecordingMessageService messages;
    // One row is one press of "Ок" on a fresh dialog. The names start with the dialog and go on
    // with the values entered, and the limits are tested from both sides where a sum is checked.
    const struct {
        const char* Name;
        std::function<std::unique_ptr<TGeoBuildDialog>()> Make;
        QString Length1, Length2; // texts of the length fields (empty: left as filled)
        // The sum is compared to the second: 90° and 89°59'59" make 179°59'59" and pass, while
        // 179°59'59" and 0°0'1" make exactly 180° and are refused. An empty initializer means
        // three zeros.
        int Angle1[3], Angle2[3]; // degrees, minutes, seconds, where the dialog has them
        // A text that is no number, such as "-" or "12;5", is refused with the same message as a
        // zero length. A negative length passes in the parallel, line extension, side and circle
        // dialogs, but not in the survey, polar and perpendicular ones.
        const char* Refused;      // nullptr: "Ок" closes the dialog
        const char* At;           // the field of the balloon
        // Refusals of a length put the focus into the field at fault; the refusal of the angle sum
        // only points its balloon there and leaves the focus alone. Rows that are accepted do not
        // use this value.
        bool FocusMoves;
    } cases[] = {
        // Base 10: a sum equal to the base passes; a sum short of it is refused at the first length.
        {"line 4 6",
         [] { return std::make_unique<TFormGeoBuildNotchByLine>(); },
         "4",
         "6",
         {},
         {},
         nullptr,
         "",
         true},
        {"line 4 5.9",
         [] { return std::make_unique<TFormGeoBuildNotchByLine>(); },
         "4",
         "5.9",
         {},
         {},
         "Сумма длин должна превышать расстояние между точками (10).",
         "EditLength1",
         true},
        {"line 0 6",
         [] { return std::make_unique<TFormGeoBuildNotchByLine>(); },
         "0",
         "6",
         {},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength1",
         true},
        {"line 6 empty",
         [] { return std::make_unique<TFormGeoBuildNotchByLine>(); },
         "6",
         "",
         {},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength2",
         true},
        {"line - 20",
         [] { return std::make_unique<TFormGeoBuildNotchByLine>(); },
         "-",
         "20",
         {},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength1",
         true},
        {"angles 90 89 59 59",
         [] { return std::make_unique<TFormGeoBuildNotchByAngle>(); },
         "",
         "",
         {90, 0, 0},
         {89, 59, 59},
         nullptr,
         "",
         false},
        {"angles 90 90",
         [] { return std::make_unique<TFormGeoBuildNotchByAngle>(); },
         "",
         "",
         {90, 0, 0},
         {90, 0, 0},
         "Сумма углов должна меньше 180°.",
         "EditAngle2Grad",
         false},
        {"angles 179 59 59 and 0 0 1",
         [] { return std::make_unique<TFormGeoBuildNotchByAngle>(); },
         "",
         "",
         {179, 59, 59},
         {0, 0, 1},
         "Сумма углов должна меньше 180°.",
         "EditAngle2Grad",
         false},
        {"perpendicular 0 3",
         [] { return std::make_unique<TFormGeoBuildPerpendicular>(); },
         "0",
         "3",
         {},
         {},
         nullptr,
         "",
         true},
        {"perpendicular 4 0",
         [] { return std::make_unique<TFormGeoBuildPerpendicular>(); },
         "4",
         "0",
         {},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength2",
         true},
        {"perpendicular -1 0",
         [] { return std::make_unique<TFormGeoBuildPerpendicular>(); },
         "-1",
         "0",
         {},
         {},
         "Расстояние не может быть меньше 0.",
         "EditLength1",
         true},
        {"survey 10",
         [] { return std::make_unique<TFormGeoBuildSurvey>(); },
         "10",
         "",
         {90, 0, 0},
         {},
         nullptr,
         "",
         true},
        {"survey -",
         [] { return std::make_unique<TFormGeoBuildSurvey>(); },
         "-",
         "",
         {90, 0, 0},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength1",
         true},
        {"polar -2",
         [] { return std::make_unique<TFormGeoBuildPolar>(); },
         "-2",
         "",
         {45, 30, 0},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength1",
         true},
        {"parallel -2.5",
         [] { return std::make_unique<TFormGeoBuildParallel>(); },
         "-2.5",
         "",
         {},
         {},
         nullptr,
         "",
         true},
        {"parallel empty",
         [] { return std::make_unique<TFormGeoBuildParallel>(); },
         "",
         "",
         {},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength1",
         true},
        {"cont line 12;5",
         [] { return std::make_unique<TFormGeoBuildContLine>(); },
         "12;5",
         "",
         {},
         {},
         "Расстояние не может быть меньше или равным 0.",
         "EditLength1",
         true},
        {"cont line -3",
         [] { return std::make_unique<TFormGeoBuildContLine>(); },
         "-3",
         "",
         {},
         {},
         nullptr,
         "",
         true},
        // The side and the circle refuse only 0; a negative value moves the other way.
        {"side 0",
         [] { return std::make_unique<TFormGeoBuildParallelBySide>(); },
         "0",
         "",
         {},
         {},
         "Расстояние не может быть равным 0.",
         "EditLength1",
         true},
        {"side empty",
         [] { return std::make_unique<TFormGeoBuildParallelBySide>(); },
         "",
         "",
         {},
         {},
         "Расстояние не может быть равным 0.",
         "EditLength1",
         true},
        {"side -2",
         [] { return std::make_unique<TFormGeoBuildParallelBySide>(); },
         "-2",
         "",
         {},
         {},
         nullptr,
         "",
         true},
        {"circle 0",
         [] { return std::make_unique<TFormGeoBuildCircleBySide>(); },
         "0.0000",
         "",
         {},
         {},
         "Расстояние не может быть равным 0.",
         "EditLength1",
         true},
        {"circle -10",
         [] { return std::make_unique<TFormGeoBuildCircleBySide>(); },
         "-10",
         "",
         {},
         {},
         nullptr,
         "",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // ExpectRefused counts the balloons and the accepted rows expect no message at all, so
        // nothing may remain from the previous row.
        messages.Clear();
        const std::unique_ptr<TGeoBuildDialog> d = c.Make();
        // Only this dialog compares its lengths with a base. It has to be set before "Ок", and the
        // refusal text repeats it as "(10)".
        if (auto* line = qobject_cast<TFormGeoBuildNotchByLine*>(d.get()))
            line->FBaseDistance = 10;
        // Switches the edit filters off, so the text of the row reaches the check as written. It
        // is cleared again before "Ок" is pressed.
        d->FLoading = true;
        const auto setEdit = [&](const char* Name, const QString& Text) {
            if (auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(Name)))
                edit->setText(Text);
        };
        // The array is taken by reference to keep its size of three in the type. The degrees box
        // decides whether the dialog has this angle; where it exists, the minutes and seconds
        // boxes are taken for granted.
        const auto setAngle = [&](const char* Prefix, const int(&Dms)[3]) {
            const QString p = QString::fromLatin1(Prefix);
            auto* g = d->findChild<QSpinBox*>(p + QStringLiteral("Grad"));
            if (!g)
                return;
            g->setValue(Dms[0]);
            d->findChild<QSpinBox*>(p + QStringLiteral("Min"))->setValue(Dms[1]);
            d->findChild<QSpinBox*>(p + QStringLiteral("Sec"))->setValue(Dms[2]);
        };
        setEdit("EditLength1", c.Length1);
        setEdit("EditLength2", c.Length2);
        setAngle("EditAngle1", c.Angle1);
        setAngle("EditAngle2", c.Angle2);
        d->FLoading = false;
        // The value is checked in the mode "Показать на карте" too, with the field hidden.
        if (auto* combo = d->findChild<QComboBox*>(QStringLiteral("ComboBoxSet"))) {
            // Nothing has touched the mode, so the refusals and acceptances below are reached with
            // the first item still selected.
            EXPECT_EQ(combo->currentIndex(), 0);
        }
        // Puts the focus on a known widget away from the fields, so that the comparison after "Ок"
        // can tell whether the refusal moved it. The click made by PressOk does not take the focus
        // itself.
        d->BCancel->setFocus();

        const bool closed = PressOk(*d);
        if (!c.Refused) {
            EXPECT_TRUE(closed);
            // An accepted value must pass silently: no message of any kind, not just no balloon.
            EXPECT_TRUE(messages.Shown.isEmpty());
            continue;
        }
        EXPECT_FALSE(closed);
        EXPECT_TRUE(d->isVisible());
        QWidget* at = d->findChild<QWidget*>(QString::fromLatin1(c.At));
        // Stops the test on a misspelled field name; otherwise a null widget would be handed on as
        // the expected target of the balloon.
        ASSERT_NE(at, nullptr);
        ExpectRefused(messages, {QString::fromUtf8(c.Refused), at});
        // Compared with the flag in both directions, so a focus that moves when it should stay
        // fails as well.
        EXPECT_EQ(d->focusWidget() == at, c.FocusMoves);
        d->reject();
    }

    // An empty field becomes "0" before it is refused.
    TFormGeoBuildParallel parallel;
    // Removes the initial "0.0000", so "Ок" meets a truly empty field.
    parallel.EditLength1->clear();
    EXPECT_FALSE(PressOk(parallel));
    EXPECT_EQ(parallel.EditLength1->text(), QStringLiteral("0"));
    // The mode is still the map one, so the field was rewritten and refused although its group is
    // hidden.
    EXPECT_FALSE(parallel.GroupBox1->isVisible());
}

TEST(GeoBuildDialogs, FilteredFieldsKeepANumberWhileTypedButNotWhileFilled)
{
    // Declared before the dialogs so that it is destroyed after them, and a beep from any of them
    // still finds the counter.
    BeepCounter beeps;
    TFormGeoBuildSurvey survey;
    survey.show();
    QLineEdit* edit = survey.EditLength1;

    // The field starts with "0.0000", and typed text would otherwise be mixed with it. The same
    // clearing comes before each typed sample.
    edit->clear();
    testsupport::TypeText(edit, QStringLiteral("12,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    edit->clear();
    testsupport::TypeText(edit, QStringLiteral("1.23456"));
    // Only four decimals fit, so the final 6 is dropped; the number is cut, not rounded to 1.2346.
    EXPECT_EQ(edit->text(), QStringLiteral("1.2345"));
    edit->clear();
    testsupport::TypeText(edit, QStringLiteral("4x-2"));
    // The letter is refused, and so is a minus that is not at the start, which leaves the digits 4
    // and 2.
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    // The two refused characters account for two beeps. The bound is a minimum because the counter
    // has been running since the start of the test, and the refused fifth decimal above may have
    // added to it.
    EXPECT_GE(beeps.Beeps, 2);
    // Fifteen digits before the point, no more.
    edit->clear();
    testsupport::TypeText(edit, QStringLiteral("1234567890123456"));
    // Sixteen digits are typed and the last one, the 6, does not get in.
    EXPECT_EQ(edit->text(), QStringLiteral("123456789012345"));

    // While the caller fills the fields, nothing is filtered.
    survey.FLoading = true;
    // The same text became "12.5" when typed above; set by the program with FLoading on, it keeps
    // its comma.
    edit->setText(QStringLiteral("12,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    // Must be cleared after filling, or the field would go on accepting text unfiltered.
    survey.FLoading = false;

    // Both lengths of the two-length dialogs are filtered.
    for (const std::shared_ptr<TGeoBuildDialog>& d :
         {std::shared_ptr<TGeoBuildDialog>(std::make_shared<TFormGeoBuildNotchByLine>()),
          std::shared_ptr<TGeoBuildDialog>(std::make_shared<TFormGeoBuildPerpendicular>())}) {
        d->show();
        // Both dialogs use the same two object names, so one loop covers the four fields, and each
        // must turn the typed comma into a point.
        for (const char* name : {"EditLength1", "EditLength2"}) {
            SCOPED_TRACE(name);
            auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
            e->clear();
            testsupport::TypeText(e, QStringLiteral("7,25"));
            EXPECT_EQ(e->text(), QStringLiteral("7.25"));
        }
    }

    // "Продление линии" takes its text as typed and reads a decimal comma as the point; "Ок" refuses
    // what is no number.
    TFormGeoBuildContLine cont;
    cont.show();
    cont.EditLength1->clear();
    testsupport::TypeText(cont.EditLength1, QStringLiteral("12,5"));
    // Unlike the filtered fields above, the comma stays in the text here, so the conversion has to
    // happen when the value is read.
    EXPECT_EQ(cont.EditLength1->text(), QStringLiteral("12,5"));
    double length = 0;
    // ReadLength is called without a dialog object: it takes the field, reports whether its text
    // is a number and puts the value into the second argument. Starting from 0, the 12.5 can only
    // come from this call.
    EXPECT_TRUE(TGeoBuildDialog::ReadLength(cont.EditLength1, length));
    EXPECT_DOUBLE_EQ(length, 12.5);
}
