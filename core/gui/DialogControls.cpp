/*
 * Builds dialog widgets as children of the Parent passed in, which then owns and deletes them, so
 * callers hold plain pointers. Object names are read as Latin-1 and captions given as char text as
 * UTF-8, which lets captions be Cyrillic. Two of the edit boxes connect themselves to the filters
 * of EditFilters and need no wiring by the caller, whereas buttons come back unconnected. A list
 * filled here starts with nothing chosen, and that is the state combosChosen looks for when the
 * user closes the dialog.
 */
#include "core/gui/DialogControls.h"

#include "core/base/Messages.h"
#include "core/gui/EditFilters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

QComboBox* listBox(QWidget* Parent, const char* Name)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QString::fromLatin1(Name));
    c->setEditable(false);
    return c;
}

QComboBox* listBox(QWidget* Parent, const char* Name, const QStringList& Items)
{
    QComboBox* c = listBox(Parent, Name);
    c->addItems(Items);
    // Adding items to an empty combo box makes the first one current; -1 undoes that, so an
    // untouched list still counts as not chosen.
    c->setCurrentIndex(-1);
    return c;
}

QPushButton* styleButton(QWidget* Parent, const char* Name)
{
    auto* b = new QPushButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setIconSize(QSize(20, 20));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and would then take
    // Enter when focused.
    b->setAutoDefault(false);
    return b;
}

void captionRows(QGridLayout* Grid, QWidget* Parent,
                 std::initializer_list<std::pair<const char*, QWidget*>> Rows, int& Row)
{
    for (const auto& [caption, control] : Rows) {
        Grid->addWidget(new QLabel(QString::fromUtf8(caption), Parent), Row, 0);
        // Row moves on only here, after the caption has used it, so both land in the same row.
        // Starting at 2, three pairs fill rows 2, 3 and 4 and leave Row at 5, ready for a further
        // call on the same grid.
        Grid->addWidget(control, Row++, 1);
    }
}

void fixedSizeDialog(QDialog* Dialog)
{
    // This replaces the whole set of flags, so the minimize, maximize and help buttons go. Call it
    // before the dialog is shown: changing the flags of a visible window hides it.
    Dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
}

QLineEdit* lineEdit(QWidget* Parent, const char* Name, const QString& Hint)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    if (!Hint.isEmpty())
        e->setToolTip(Hint);
    return e;
}

QLineEdit* digitsEdit(QWidget* Parent, const QString& Name)
{
    QLineEdit* e = Named(new QLineEdit(Parent), Name);
    // textChanged also fires for text set by code, so that is filtered too. The filter's own
    // setText fires it again, but the second pass finds nothing to remove and the recursion ends
    // there.
    QObject::connect(e, &QLineEdit::textChanged, e,
                     [e] { FilterEditChars(e, QStringLiteral("0123456789")); });
    return e;
}

QLineEdit* numericEdit(QWidget* Parent, const QString& Name)
{
    QLineEdit* e = Named(new QLineEdit(Parent), Name);
    // textEdited fires only for the user's edits, so text put in by setText is not filtered until
    // the user next changes it.
    QObject::connect(e, &QLineEdit::textEdited, e, [e] { FilterNumericEdit(e, 15, 4); });
    return e;
}

QComboBox* editableList(QWidget* Parent, const QString& Name)
{
    QComboBox* c = Named(new QComboBox(Parent), Name);
    c->setEditable(true);
    // Without this policy, Enter would append the typed text to the items.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLabel* noteLabel(QWidget* Parent, const char* Text)
{
    auto* l = new QLabel(QString::fromUtf8(Text), Parent);
    l->setWordWrap(true);
    return l;
}

QLabel* captionLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* l = new QLabel(Text, Parent);
    if (Name)
        l->setObjectName(QString::fromLatin1(Name));
    return l;
}

// Keeps Qt's auto-default behaviour, so in a dialog Enter presses this button while it has the
// focus; commandButton is the variant that switches this off.
QPushButton* pushButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    return b;
}

QCheckBox* checkBox(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* c = new QCheckBox(QString::fromUtf8(Caption), Parent);
    c->setObjectName(QString::fromLatin1(Name));
    return c;
}

QRadioButton* radioButton(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* r = new QRadioButton(QString::fromUtf8(Caption), Parent);
    r->setObjectName(QString::fromLatin1(Name));
    return r;
}

QPushButton* commandButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setAutoDefault(false);
    if (!Hint.isEmpty())
        b->setToolTip(Hint);
    return b;
}

QToolButton* toolButton(QWidget* Parent, const char* Name, const char* Text, const char* Hint,
                        const char* Icon)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(QString::fromUtf8(Text));
    b->setToolTip(QString::fromUtf8(Hint));
    // Tests the first character, so Icon must point to a string, if only an empty one; null is not
    // allowed here.
    if (*Icon)
        b->setIcon(QIcon::fromTheme(QLatin1String(Icon)));
    return b;
}

void okCancelButtons(QWidget* Parent, const QString& OkCaption, QPushButton*& Ok, QPushButton*& Cancel,
                     const ClosingButtons& Buttons)
{
    Ok = new QPushButton(OkCaption, Parent);
    Ok->setObjectName(QString::fromLatin1(Buttons.OkName));
    // When false, setDefault is not called at all, which leaves the choice to QDialog.
    if (Buttons.OkDefault)
        Ok->setDefault(true);
    Cancel = new QPushButton(QString::fromUtf8(Buttons.CancelCaption), Parent);
    Cancel->setObjectName(QString::fromLatin1(Buttons.CancelName));
    if (!Buttons.CancelAutoDefault)
        Cancel->setAutoDefault(false);
}

// The returned layout has no parent yet: the caller must add it to the dialog's layout, which then
// takes ownership. The stretch in front pushes both buttons to the right.
QHBoxLayout* okCancelRow(QWidget* Parent, const QString& OkCaption, QPushButton*& Ok, QPushButton*& Cancel,
                         const ClosingButtons& Buttons)
{
    okCancelButtons(Parent, OkCaption, Ok, Cancel, Buttons);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}

void selectComboText(QComboBox* Combo, const QString& Text)
{
    const int i = Combo->findText(Text, Qt::MatchExactly);
    // findText gives -1 for no match; passing that on would clear the present choice.
    if (i >= 0)
        Combo->setCurrentIndex(i);
}

// Stops at the first list without a choice, so the user sees one balloon at a time, in the order
// of Checks. An empty Checks gives true.
bool combosChosen(std::initializer_list<std::pair<QComboBox*, const char*>> Checks)
{
    for (const auto& [combo, text] : Checks) {
        if (combo->currentIndex() >= 0)
            continue;
        combo->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QString::fromUtf8(text), 2, combo);
        return false;
    }
    return true;
}
