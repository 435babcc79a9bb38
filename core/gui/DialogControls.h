// Controls of the program's hand-built dialogs, named so that settings code and tests find them
// by the names the dialogs have always used.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Widget with its object name (the name settings code and tests find it by); returns Widget.
template <typename T> T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}
template <typename T> T* Named(T* Widget, const QString& Name)
{
    Widget->setObjectName(Name);
    return Widget;
}

// A list that takes no typed text.
QComboBox* listBox(QWidget* Parent, const char* Name);
// The same holding Items with none chosen.
QComboBox* listBox(QWidget* Parent, const char* Name, const QStringList& Items);
// An edit box with Hint as its tooltip when given.
QLineEdit* lineEdit(QWidget* Parent, const char* Name, const QString& Hint = QString());
// An edit box that keeps only digits: any other character goes as soon as the text changes.
QLineEdit* digitsEdit(QWidget* Parent, const QString& Name);
// An edit box that keeps a decimal number as it is typed: up to 15 digits before the point and 4
// after (FilterNumericEdit).
QLineEdit* numericEdit(QWidget* Parent, const QString& Name);
// A list that takes typed text without adding it to its items.
QComboBox* editableList(QWidget* Parent, const QString& Name);
// A caption named Name (no name when Name is null).
QLabel* captionLabel(QWidget* Parent, const char* Name, const QString& Text);
// A caption (UTF-8) that wraps its lines.
QLabel* noteLabel(QWidget* Parent, const char* Text);
// A plain button with Hint as its tooltip when given.
QPushButton* pushButton(QWidget* Parent, const char* Name, const QString& Caption,
                        const QString& Hint = QString());
// A button showing a style's sample as its 20 × 20 icon; never the dialog's default button.
QPushButton* styleButton(QWidget* Parent, const char* Name);
// A caption (UTF-8) and its control per row of Grid, in column 0 and 1 from Row on; Row is left
// after the last.
void captionRows(QGridLayout* Grid, QWidget* Parent,
                 std::initializer_list<std::pair<const char*, QWidget*>> Rows, int& Row);
// A dialog of fixed size whose title bar offers only closing.
void fixedSizeDialog(QDialog* Dialog);
// Caption is UTF-8.
QCheckBox* checkBox(QWidget* Parent, const char* Name, const char* Caption);
QRadioButton* radioButton(QWidget* Parent, const char* Name, const char* Caption);
// A button of a command beside the closing ones: Enter never goes to it instead of the default button.
// Hint, when given, is its tooltip.
QPushButton* commandButton(QWidget* Parent, const char* Name, const QString& Caption,
                           const QString& Hint = QString());
// A small tool button named Name showing Text (or the theme's Icon where there is one) with the
// hint Hint (no icon when Icon is empty); all three texts are UTF-8.
QToolButton* toolButton(QWidget* Parent, const char* Name, const char* Text, const char* Hint,
                        const char* Icon);
// How a dialog's closing buttons differ from the usual ones: "BOk", the default button, and
// "Отменить" ("BCancel"), which takes Enter while it has the focus.
struct ClosingButtons {
    const char* OkName = "BOk";
    const char* CancelName = "BCancel";
    const char* CancelCaption = "Отменить"; // UTF-8
    // false: the dialog chooses its default button when shown (the first auto-default button in the
    // focus order), as dialogs that never named one did.
    bool OkDefault = true;
    // false: Enter goes to the default button even while Cancel has the focus.
    bool CancelAutoDefault = true;
};
// The closing buttons of a dialog: the OK one with OkCaption and the Cancel one, as Buttons says;
// the caller connects them. okCancelButtons leaves them for the caller to place (dialogs laid out by
// coordinates, or in a column); okCancelRow gives them right-aligned in a row.
void okCancelButtons(QWidget* Parent, const QString& OkCaption, QPushButton*& Ok, QPushButton*& Cancel,
                     const ClosingButtons& Buttons = {});
QHBoxLayout* okCancelRow(QWidget* Parent, const QString& OkCaption, QPushButton*& Ok, QPushButton*& Cancel,
                         const ClosingButtons& Buttons = {});
// Makes Text the current item of Combo when the list holds it exactly; otherwise nothing changes.
void selectComboText(QComboBox* Combo, const QString& Text);
// True when every list has a current item; otherwise the first without one gets the focus and a
// warning balloon with its text (UTF-8), and the result is false.
bool combosChosen(std::initializer_list<std::pair<QComboBox*, const char*>> Checks);
