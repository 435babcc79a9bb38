// "Настройка свойств шаблона" through the engine's EditSettings: the standard sizes and the
// orientation, the digits-only fields, the page sizes refused, the protection switched with the
// template password; and "Настройка печати листа шаблона по частям" shown by the print job: the
// tiles, the hover text, the rules, the clicks, the refused OK, and what comes out of the PDF printer.
#include "PrintTestSupport.h"

#include "common/WidgetInput.h"
#include "templates/dialogs/TFormTemplPrintClipSettings.h"
#include "templates/dialogs/TFormTemplSettings.h"
#include "templates/password/TemplatePassword.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace templtest;
using platform::MessageKind;
using testsupport::DialogScripts;

namespace {

// Clicks through real mouse input, so the button's own handlers run. The ASSERT leaves only this
// helper, not the calling script: on a disabled button the failure is recorded, nothing is clicked
// and the script goes on.
void clickButton(QAbstractButton* B)
{
    ASSERT_TRUE(B->isEnabled()) << B->objectName().toStdString();
    // A check box answers on its box and caption, which lie at its left.
    const QPoint at = qobject_cast<QCheckBox*>(B) ? QPoint(8, B->height() / 2) : B->rect().center();
    testsupport::Click(B, at);
}

// Types Password into the password dialog and presses its OK.
DialogScripts::Script givePassword(const QString& Password)
{
    // Password is captured by value, because the script runs later, when its dialog comes up, and
    // the caller's string may be gone by then.
    return [Password](QDialog& D) {
        auto* edit = D.findChild<QLineEdit*>(QStringLiteral("EPassword"));
        testsupport::TypeText(edit, Password);
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BOk")));
    };
}

// Picks an item as a user would. QComboBox emits activated only for user interaction, not for
// setCurrentIndex, so it is emitted by hand; without it a handler on that signal would not run and
// the dependent fields would keep their old values.
void chooseItem(QComboBox* Combo, const QString& Text)
{
    const int i = Combo->findText(Text);
    ASSERT_GE(i, 0) << Text.toStdString();
    Combo->setCurrentIndex(i);
    emit Combo->activated(i);
}

// Name must be the object name of a line edit in D, since the result of findChild is used without
// a null check.
QString fieldText(QDialog& D, const char* Name)
{
    return D.findChild<QLineEdit*>(QString::fromLatin1(Name))->text();
}

// Fixture for the settings dialog. Members are built in the order declared and destroyed in
// reverse, so the scratch folders and the unit scale are in place before T exists and are put back
// only after it is gone.
class TemplateSettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The password file goes into the scratch application folder, so the test that changes the
        // password alters this copy and not the one in the resources. If the copy fails, the
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/templ.sp")),
                                Objs.App(QStringLiteral("templ.sp"))));
        T.NewTemplate();
        T.FPageWidth = 210;
        T.FPageHeight = 297;
        // With A4 upright these margins leave 170 x 257 mm to print on. The limits in the
        // refused-size cases are counted from these numbers.
        T.FMarginLeft = T.FMarginTop = T.FMarginRight = T.FMarginBottom = 20;
    }

    ObjsScope Objs;
    UnitsScope Units;
    platform::RecordingMessageService Messages;
    TTemplate T;
};

} // namespace

// The item is found whichever way round the page lies, while the orientation follows the wider
// side: 148 x 105 selects "A6 - 105 x 148" and "Альбомная". A size outside the standard ones gets
// an item of its own, marked "**" and also written short side first.
TEST_F(TemplateSettingsDialog, TheShownSizeChoosesTheStandardItemAndTheOrientation)
{
    const struct {
        int W, H;
        const char* Item;
        const char* Orientation;
        int Items;
    } cases[] = {
        {297, 210, "A4 - 210 x 297", "Альбомная", 7}, {210, 297, "A4 - 210 x 297", "Книжная", 7},
        {841, 1189, "A0 - 841 x 1189", "Книжная", 7}, {148, 105, "A6 - 105 x 148", "Альбомная", 7},
        {300, 400, "** - 300 x 400", "Книжная", 8},   {400, 300, "** - 300 x 400", "Альбомная", 8},
    };
    for (const auto& c : cases) {
        // Packs both sizes into one number for the failure message: 297 x 210 shows as 2970210.
        SCOPED_TRACE(c.W * 10000 + c.H);
        T.FPageWidth = c.W;
        T.FPageHeight = c.H;
        DialogScripts dialogs;
        // The script has to be queued before EditSettings is called, because that call returns
        // only once the dialog has been closed.
        dialogs.Then([&](QDialog& D) {
            auto* sizes = D.findChild<QComboBox*>(QStringLiteral("cbStandartPages"));
            EXPECT_EQ(sizes->currentText(), QString::fromUtf8(c.Item));
            EXPECT_EQ(sizes->count(), c.Items);
            EXPECT_EQ(sizes->itemText(0), QStringLiteral("A0 - 841 x 1189"));
            // A6 stays at index 6 even when there are eight items, so the extra "**" item comes
            // after the standard ones.
            EXPECT_EQ(sizes->itemText(6), QStringLiteral("A6 - 105 x 148"));
            EXPECT_EQ(D.findChild<QComboBox*>(QStringLiteral("cbPageOrient"))->currentText(),
                      QString::fromUtf8(c.Orientation));
            EXPECT_EQ(D.focusWidget(), D.findChild<QLineEdit*>(QStringLiteral("EDesc")));
            D.reject();
        });
        EXPECT_FALSE(T.EditSettings());
    }
}

TEST_F(TemplateSettingsDialog, OrientationAndStandardSizesRewriteTheFieldsAndOkAppliesThem)
{
    T.FDescription = QStringLiteral("План");
    T.FShowCopyrights = false;
    T.FAmountLanguage = 0;
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        EXPECT_EQ(fieldText(D, "EDesc"), QStringLiteral("План"));
        EXPECT_EQ(D.findChild<QComboBox*>(QStringLiteral("cbLang"))->currentText(),
                  QStringLiteral("Українська"));
        // Changing the orientation swaps the two size fields: 210 x 297 becomes 297 x 210.
        chooseItem(D.findChild<QComboBox*>(QStringLiteral("cbPageOrient")), QStringLiteral("Альбомная"));
        EXPECT_EQ(fieldText(D, "EPageWidth"), QStringLiteral("297"));
        EXPECT_EQ(fieldText(D, "EPageHeight"), QStringLiteral("210"));
        // A standard size respects the orientation already chosen: the item reads 297 x 420, but
        // with "Альбомная" in force the width becomes 420 and the height 297.
        chooseItem(D.findChild<QComboBox*>(QStringLiteral("cbStandartPages")),
                   QStringLiteral("A3 - 297 x 420"));
        EXPECT_EQ(fieldText(D, "EPageWidth"), QStringLiteral("420"));
        EXPECT_EQ(fieldText(D, "EPageHeight"), QStringLiteral("297"));
        // The number fields keep the digits of whatever is typed.
        auto* left = D.findChild<QLineEdit*>(QStringLiteral("EMarginLeft"));
        left->clear();
        // Sent as keystrokes, so the field's filter sees each character: "1" and "5" stay, while
        // "a", "," and "-" are dropped.
        testsupport::TypeText(left, QStringLiteral("1a5,-"));
        EXPECT_EQ(left->text(), QStringLiteral("15"));
        // An empty field is 0.
        D.findChild<QLineEdit*>(QStringLiteral("EMarginTop"))->clear();
        D.findChild<QLineEdit*>(QStringLiteral("EDesc"))->setText(QStringLiteral("Схема"));
        D.findChild<QCheckBox*>(QStringLiteral("CBShowCopyrights"))->setChecked(true);
        // The list index is not the value stored: index 0 comes out as FAmountLanguage 1 below.
        D.findChild<QComboBox*>(QStringLiteral("cbLang"))->setCurrentIndex(0);
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BSave")));
    });
    ASSERT_TRUE(T.EditSettings());
    EXPECT_EQ(T.FDescription, QStringLiteral("Схема"));
    EXPECT_EQ(T.FPageWidth, 420);
    EXPECT_EQ(T.FPageHeight, 297);
    EXPECT_EQ(T.FMarginLeft, 15);
    EXPECT_EQ(T.FMarginTop, 0);
    EXPECT_EQ(T.FMarginRight, 20);
    EXPECT_EQ(T.FMarginBottom, 20);
    EXPECT_TRUE(T.FShowCopyrights);
    EXPECT_EQ(T.FAmountLanguage, 1);
    EXPECT_FALSE(T.FProtection);
}

TEST_F(TemplateSettingsDialog, CancelChangesNothing)
{
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        // 500 is a width that OK would accept, so only the Cancel button can be what keeps the
        // page at 210.
        D.findChild<QLineEdit*>(QStringLiteral("EPageWidth"))->setText(QStringLiteral("500"));
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BCancel")));
    });
    EXPECT_FALSE(T.EditSettings());
    EXPECT_EQ(T.FPageWidth, 210);
}

TEST_F(TemplateSettingsDialog, PageSizesWithNothingToPrintOnKeepTheDialogOpen)
{
    // Each case spoils one field of the 210 x 297 page with 20 mm margins. An empty width counts
    // as 0; a height of 9 is less than the margins together; a left margin of 190 plus 20 takes
    // all 210, and a bottom margin of 277 plus 20 takes all 297. Exactly nothing left is therefore
    // refused too.
    const struct {
        const char* Field;
        const char* Value;
    } bad[] = {{"EPageWidth", "0"},
               {"EPageWidth", ""},
               {"EPageHeight", "9"},
               {"EMarginLeft", "190"},
               {"EMarginBottom", "277"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.Field) + "=" + c.Value);
        // The recorder lives as long as the test, so without this the second case would find two
        // warnings where one is expected.
        Messages.Clear();
        DialogScripts dialogs;
        dialogs.Then([&](QDialog& D) {
            D.findChild<QLineEdit*>(QString::fromLatin1(c.Field))->setText(QString::fromLatin1(c.Value));
            clickButton(D.findChild<QPushButton*>(QStringLiteral("BSave")));
            EXPECT_TRUE(D.isVisible());
            EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
                      QStringList{QStringLiteral("Недопустимые размеры страницы.")});
            // The refused OK left the dialog open, so the script must close it itself for
            // EditSettings to return.
            D.reject();
        });
        EXPECT_FALSE(T.EditSettings());
        EXPECT_EQ(T.FPageWidth, 210);
        EXPECT_EQ(T.FMarginLeft, 20);
    }
    // The smallest page that leaves a millimetre to print on passes.
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        // 41 less the margins of 20 and 20 leaves 1 mm across; below, 10 less 0 and 9 leaves 1 mm
        // down.
        D.findChild<QLineEdit*>(QStringLiteral("EPageWidth"))->setText(QStringLiteral("41"));
        D.findChild<QLineEdit*>(QStringLiteral("EPageHeight"))->setText(QStringLiteral("10"));
        D.findChild<QLineEdit*>(QStringLiteral("EMarginTop"))->setText(QStringLiteral("0"));
        D.findChild<QLineEdit*>(QStringLiteral("EMarginBottom"))->setText(QStringLiteral("9"));
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BSave")));
    });
    ASSERT_TRUE(T.EditSettings());
    EXPECT_EQ(T.FPageWidth, 41);
    EXPECT_EQ(T.FPageHeight, 10);
}

TEST_F(TemplateSettingsDialog, TheProtectionButtonsSwitchOnlyWithThePassword)
{
    // Set and removed in one visit, each with the right (the shipped, empty) password.
    {
        DialogScripts dialogs;
        // This script is still running when the password dialogs open: each click on a protection
        // button returns only after the nested dialog has been answered. The scripts are used up
        // in the order queued, so the second one answers the set button and the third the remove
        // button.
        dialogs.Then([&](QDialog& D) {
            auto* set = D.findChild<QPushButton*>(QStringLiteral("BProtectionSet"));
            auto* remove = D.findChild<QPushButton*>(QStringLiteral("BProtectionRemove"));
            EXPECT_FALSE(remove->isEnabled());
            clickButton(set);
            EXPECT_FALSE(set->isEnabled());
            EXPECT_TRUE(remove->isEnabled());
            clickButton(remove);
            EXPECT_TRUE(set->isEnabled());
            EXPECT_FALSE(remove->isEnabled());
            clickButton(D.findChild<QPushButton*>(QStringLiteral("BSave")));
        });
        dialogs.Then([](QDialog& D) {
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Авторизация доступа"));
            EXPECT_TRUE(D.findChild<QPushButton*>(QStringLiteral("bChangePass"))->isVisibleTo(&D));
            givePassword(QString())(D);
        });
        dialogs.Then(givePassword(QString()));
        ASSERT_TRUE(T.EditSettings());
        // Nothing left in the queue shows that removing the protection asked for the password as
        // well as setting it.
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_FALSE(T.FProtection);
    }
    // A wrong password, not retried, leaves the button as it was; the right one then sets it.
    {
        // Opens the scratch copy and changes its password before any dialog is shown, so the
        // clicks below are checked against the new one.
        TTemplatePassword store;
        store.OpenPasswordFile(Objs.App(QStringLiteral("templ.sp")));
        ASSERT_TRUE(store.SetPassword(QStringLiteral("секрет")));
    }
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BProtectionSet")));
        EXPECT_TRUE(D.findChild<QPushButton*>(QStringLiteral("BProtectionSet"))->isEnabled());
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BProtectionSet")));
        EXPECT_FALSE(D.findChild<QPushButton*>(QStringLiteral("BProtectionSet"))->isEnabled());
        clickButton(D.findChild<QPushButton*>(QStringLiteral("BSave")));
    });
    // Differs from the stored password only in the case of its first letter, so the comparison
    // must be case-sensitive.
    dialogs.Then(givePassword(QStringLiteral("Секрет")));
    dialogs.Then(givePassword(QStringLiteral("секрет")));
    // Answers the question whether to try again. With No the first click ends there, which leaves
    // the second password script for the second click.
    Messages.Answer(platform::MessageButton::No);
    ASSERT_TRUE(T.EditSettings());
    EXPECT_TRUE(T.FProtection);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
              QStringList{QStringLiteral("Неправильный пароль!\rПовторить ввод?")});
}

// ---- the tiling dialog ----

namespace {

// A cast to a reference throws std::bad_cast when D is another kind of dialog, so a script that
// meets the wrong dialog cannot go on with it.
TFormTemplPrintClipSettings& clipForm(QDialog& D)
{
    return dynamic_cast<TFormTemplPrintClipSettings&>(D);
}

QPoint tileCentre(TFormTemplPrintClipSettings& F, int I)
{
    const TRect r = F.TileRect(I);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Fixture with a 420 x 297 mm page, black all over, which takes three sheets side by side. The
// black fill lets a test tell a printed spot from bare paper anywhere on the page.
class PrintTiling : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        NewPage(*Engine, 420, 297);
        AddBlack(*Engine, 1, 0, 0, 420, 297);
        Engine->RenderPage(nullptr);
    }
};

} // namespace

TEST_F(PrintTiling, TheDialogShowsTheTilesAndTheRulesChooseThem)
{
    DialogScripts dialogs;
    // The print dialog comes up before the tiling dialog, so its answer has to be queued first.
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    dialogs.Then([&](QDialog& D) {
        auto& f = clipForm(D);
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Настройка печати листа шаблона по частям"));
        EXPECT_EQ(f.LabelInfoAll->text(), QStringLiteral("Всего страниц: 3 на 1"));
        EXPECT_EQ(f.LabelInfoTo->text(), QStringLiteral("Выбранно страниц: 3"));
        EXPECT_TRUE(f.CheckBoxPrint->isChecked());
        EXPECT_EQ(D.focusWidget(), f.BSave);
        // The tiles lie side by side on the picture, the third one narrow.
        const TRect first = f.TileRect(0), third = f.TileRect(2);
        EXPECT_EQ(first.Left, 0);
        // The third tile is 10 mm wide against 200 mm for the first, a twentieth, which keeps it
        // well under the tenth allowed here.
        EXPECT_LT(third.Right - third.Left, (first.Right - first.Left) / 10);
        testsupport::MoveTo(f.ImagePages, tileCentre(f, 2));
        EXPECT_EQ(f.LabelInfoSel->text(), QStringLiteral("Стр. 3; 10 на 297 мм"));
        testsupport::MoveTo(f.ImagePages, tileCentre(f, 0));
        EXPECT_EQ(f.LabelInfoSel->text(), QStringLiteral("Стр. 1; 200 на 297 мм"));
        // The last pixel of the picture lies on no tile, so moving there must clear the hover text
        // instead of leaving that of the previous tile.
        testsupport::MoveTo(f.ImagePages, QPoint(f.ImagePages->width() - 1, f.ImagePages->height() - 1));
        EXPECT_EQ(f.LabelInfoSel->text(), QString());

        // Rule 1 with 0 warns and changes nothing; with 30 only the narrow tile goes.
        f.ERule1->setText(QStringLiteral("0"));
        clickButton(f.BApplyRule1);
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
                  QStringList{QStringLiteral("Значение должно быть больше нуля.")});
        EXPECT_EQ(f.FChosen, (QList<bool>{true, true, true}));
        f.ERule1->setText(QStringLiteral("30"));
        // The narrow tile's 10 mm is below 30 and the first tile's 200 mm is not. The rule writes
        // to the same FChosen that clicks toggle, so the clicks below start from its result.
        clickButton(f.BApplyRule1);
        EXPECT_EQ(f.FChosen, (QList<bool>{true, true, false}));
        EXPECT_EQ(f.LabelInfoTo->text(), QStringLiteral("Выбранно страниц: 2"));

        // A click toggles the tile under it; twice chooses it again.
        testsupport::Click(f.ImagePages, tileCentre(f, 1));
        EXPECT_EQ(f.FChosen, (QList<bool>{true, false, false}));
        EXPECT_EQ(f.LabelInfoTo->text(), QStringLiteral("Выбранно страниц: 1"));
        testsupport::Click(f.ImagePages, tileCentre(f, 1));
        EXPECT_EQ(f.FChosen, (QList<bool>{true, true, false}));

        // Rule 2 drops every tile; OK is refused, with or without piecewise printing.
        clickButton(f.BApplyRule2);
        EXPECT_EQ(f.LabelInfoTo->text(), QStringLiteral("Выбранно страниц: 0"));
        clickButton(f.BSave);
        EXPECT_TRUE(D.isVisible());
        // Unticking hides the tile groups but keeps the choice, which is still empty, so the next
        // OK is refused with the same warning.
        clickButton(f.CheckBoxPrint);
        EXPECT_FALSE(f.GroupBoxPages->isVisible());
        EXPECT_FALSE(f.GroupBoxInfo->isVisible());
        EXPECT_FALSE(f.GroupBoxRules->isVisible());
        clickButton(f.BSave);
        EXPECT_TRUE(D.isVisible());
        // mid(1) skips the warning that rule 1 gave for 0, since the messages are not cleared in
        // between.
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning).mid(1),
                  (QStringList{QStringLiteral("Не выделена ни одна страница."),
                               QStringLiteral("Не выделена ни одна страница.")}));
        clickButton(f.BCancel);
    });
    Engine->Print();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(QFile::exists(Pdf)) << "a cancelled tiling prints nothing";
}

TEST_F(PrintTiling, TheChosenTilesArePrintedEachOnItsSheet)
{
    DialogScripts dialogs;
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    dialogs.Then([&](QDialog& D) {
        auto& f = clipForm(D);
        // All three tiles start out chosen, so one click on the narrow one leaves two, hence the
        // two pages in the PDF.
        testsupport::Click(f.ImagePages, tileCentre(f, 2));
        clickButton(f.BSave);
    });
    Engine->Print();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(PdfPages(Pdf), 2);
}

TEST_F(PrintTiling, UntickedThePageIsPrintedWholeOnOneSheet)
{
    DialogScripts dialogs;
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    dialogs.Then([&](QDialog& D) {
        auto& f = clipForm(D);
        clickButton(f.CheckBoxPrint);
        // OK is accepted here because the three tiles are still chosen; piecewise printing
        // switched off does not lift the check for an empty choice.
        clickButton(f.BSave);
    });
    Engine->Print();
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_EQ(PdfPages(Pdf), 1);
    // The whole page from its left edge: no glue margin at the left.
    const QImage sheet = PdfPageImage(Pdf, 1, 72);
    // At 72 dots an inch, 3 mm is about 8.5 pixels from the left edge. The page is black there, so
    // a light pixel would mean a strip left unprinted.
    EXPECT_LT(qGray(PixelAtMm(sheet, 3, 150, 72)), 60);
}

TEST_F(PrintTiling, APageOfOneSheetPrintsWithoutTheDialog)
{
    NewPage(*Engine, 210, 297);
    AddBlack(*Engine, 1, 20, 20, 50, 50);
    // The page was replaced after the fixture had rendered its own, so it is rendered again before
    // printing.
    Engine->RenderPage(nullptr);
    DialogScripts dialogs;
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    Engine->Print();
    // Shown lists the dialogs that came up; a tiling dialog would add a second name.
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("PrintDialog")});
    EXPECT_EQ(PdfPages(Pdf), 1);
}
