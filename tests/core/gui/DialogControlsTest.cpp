/*
 * Checks the helpers that build a dialog's closing row and its special edit boxes. A table of
 * button options goes through ClosingDialog, which puts the row into a real dialog and shows it;
 * the tests then read the buttons back, or press Enter and look at the recorded clicks. The
 * edit-box test types into boxes made through function pointers and compares the text that is
 * left. Showing the dialog matters, because QDialog settles which button is the default at that
 * moment.
 */
#include "core/gui/DialogControls.h"

#include "common/WidgetInput.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The two flags have no expected column: the test compares the buttons with Buttons itself, so it
// follows the defaults of ClosingButtons instead of repeating them.
struct ClosingCase {
    const char* Title;
    ClosingButtons Buttons;
    QString OkName, CancelName, CancelCaption;
};

// Options left out of the braces keep the defaults of ClosingButtons, so "saving" also shows that
// renaming OK leaves Cancel's name and caption alone. The designators must stay in the order in
// which the members are declared.
const ClosingCase ClosingCases[] = {
    {"usual", {}, "BOk", "BCancel", "Отменить"},
    {"saving", {.OkName = "BSave", .CancelAutoDefault = false}, "BSave", "BCancel", "Отменить"},
    {"editor's",
     {.OkName = "OKBtn", .CancelName = "CancelBtn", .CancelCaption = "Закрыть"},
     "OKBtn",
     "CancelBtn",
     "Закрыть"},
    {"short cancel", {.CancelCaption = "Отмена", .OkDefault = false}, "BOk", "BCancel", "Отмена"},
};

// A shown dialog with a plain button and a field above the closing row; each button records its
// click.
struct ClosingDialog {
    explicit ClosingDialog(const ClosingButtons& Buttons)
    {
        auto* box = new QVBoxLayout(&Dialog);
        // Made before the closing row, so it comes first in the focus order. The "field, no
        // default" case relies on that: Enter then clicks this button.
        More = new QPushButton(QStringLiteral("Ещё"), &Dialog);
        box->addWidget(More);
        Field = new QLineEdit(&Dialog);
        box->addWidget(Field);
        // Ok and Cancel are filled in by this call; the connections below need them set.
        Row = okCancelRow(&Dialog, QStringLiteral("Сохранить"), Ok, Cancel, Buttons);
        box->addLayout(Row);
        QObject::connect(More, &QPushButton::clicked, [this] { Clicked << QStringLiteral("more"); });
        QObject::connect(Ok, &QPushButton::clicked, [this] { Clicked << QStringLiteral("ok"); });
        QObject::connect(Cancel, &QPushButton::clicked, [this] { Clicked << QStringLiteral("cancel"); });
        Dialog.show();
    }
    // Owns the widgets created in the constructor, so the raw pointers below must not be deleted
    // or outlive it.
    QDialog Dialog;
    QPushButton* More = nullptr;
    QLineEdit* Field = nullptr;
    QHBoxLayout* Row = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    // Clicks in the order they came; comparing the whole list also catches one key press clicking
    // two buttons.
    QStringList Clicked;
};

} // namespace

TEST(DialogControlsTest, ClosingButtonsCarryTheNamesAndCaptionsTheDialogAsksFor)
{
    for (const ClosingCase& c : ClosingCases) {
        SCOPED_TRACE(c.Title);
        ClosingDialog d(c.Buttons);
        EXPECT_EQ(d.Ok->objectName(), c.OkName);
        EXPECT_EQ(d.Ok->text(), QStringLiteral("Сохранить"));
        EXPECT_EQ(d.Ok->isDefault(), c.Buttons.OkDefault);
        EXPECT_EQ(d.Cancel->objectName(), c.CancelName);
        EXPECT_EQ(d.Cancel->text(), c.CancelCaption);
        EXPECT_EQ(d.Cancel->autoDefault(), c.Buttons.CancelAutoDefault);
        EXPECT_FALSE(d.Cancel->isDefault());
        // Comparing pointers shows that the name is right and also that the button is a child of
        // this dialog.
        EXPECT_EQ(d.Dialog.findChild<QPushButton*>(c.OkName), d.Ok);
        EXPECT_EQ(d.Dialog.findChild<QPushButton*>(c.CancelName), d.Cancel);
        // Right-aligned: the stretch, then OK, then Cancel.
        ASSERT_EQ(d.Row->count(), 3);
        EXPECT_NE(d.Row->itemAt(0)->spacerItem(), nullptr);
        EXPECT_EQ(d.Row->itemAt(1)->widget(), d.Ok);
        EXPECT_EQ(d.Row->itemAt(2)->widget(), d.Cancel);
    }
}

TEST(DialogControlsTest, EnterClicksTheButtonTheDialogMeans)
{
    struct Case {
        const char* Title;
        ClosingButtons Buttons;
        bool OnCancel; // Enter pressed on Cancel itself, otherwise in the field
        QStringList Clicked;
    };
    const Case cases[] = {
        {"field, usual", {}, false, {"ok"}},
        // Without a default of its own the dialog takes the first auto-default button in the focus
        // order when shown, as it did before the button was made by the helper.
        {"field, no default", {.OkDefault = false}, false, {"more"}},
        {"cancel, usual", {}, true, {"cancel"}},
        {"cancel without auto default", {.CancelAutoDefault = false}, true, {"ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        ClosingDialog d(c.Buttons);
        // A focused auto-default button takes Enter itself. Without auto default Cancel lets the
        // key through to the dialog, which clicks its default button, so "ok" is recorded.
        testsupport::KeyClick(c.OnCancel ? static_cast<QWidget*>(d.Cancel) : d.Field, Qt::Key_Return);
        EXPECT_EQ(d.Clicked, c.Clicked);
    }
}

TEST(DialogControlsTest, EditBoxesKeepWhatTheyAreMadeFor)
{
    struct Case {
        const char* Title;
        QLineEdit* (*Make)(QWidget*, const QString&);
        QString Typed, Kept;
    };
    // In "-12,5x7" the comma turns into a point and the letter is dropped, giving "-12.57".
    // "3.141592" stops after four fraction digits, so the final 9 and 2 are refused.
    const Case cases[] = {
        {"digits", digitsEdit, "1a2-3,5", "1235"},
        {"number", numericEdit, "-12,5x7", "-12.57"},
        {"number, fraction beyond four digits", numericEdit, "3.141592", "3.1415"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QWidget parent;
        QLineEdit* edit = c.Make(&parent, QStringLiteral("EditValue"));
        EXPECT_EQ(parent.findChild<QLineEdit*>(QStringLiteral("EditValue")), edit);
        testsupport::TypeText(edit, c.Typed);
        EXPECT_EQ(edit->text(), c.Kept);
    }
    // A list that takes typed text keeps its items as they were.
    QWidget parent;
    QComboBox* list = editableList(&parent, QStringLiteral("CBServer"));
    list->addItem(QStringLiteral("a"));
    // The first item added to an empty combo becomes current and fills the edit; without clearing,
    // "host" would be added to "a".
    list->clearEditText();
    testsupport::TypeText(list->lineEdit(), QStringLiteral("host"));
    // By default an editable QComboBox inserts the typed text as a new item on Return, so a count
    // still at 1 shows that this is switched off.
    testsupport::KeyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), QStringLiteral("host"));
}
