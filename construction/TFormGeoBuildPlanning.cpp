/*
 * Turns a typed plot area, a plot count and a target table into FPlotArea, FPlotCount and
 * FDesignMode for the caller. FFullArea, set from outside, is what the derived count and the upper
 * limits are measured against. Typing is filtered as it happens and a new area refreshes the
 * derived count, while the three action buttons run the checks in order: numbers, then table, then
 * a confirmation. A failed check leaves the dialog open, and a confirmed one ends it with mrYes.
 * The results are stored before the table check and the question, so they count only after mrYes.
 */
#include "construction/TFormGeoBuildPlanning.h"

#include "core/gui/DialogControls.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/EditFilters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The value of an area or count field; 0 when the text is empty or no number (counts as empty).
double FieldValue(const QLineEdit* Edit)
{
    // The outcome of the parse is dropped, so callers cannot tell a typed 0 from an unreadable
    // text and test for 0 alone.
    double v = 0.0;
    ReadTypedNumber(Edit, v);
    return v;
}

// Gives no result and ends nothing: the caller has to return by itself right after it.
void Refuse(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

// Disabled as well as read-only, so the edit takes no focus by mouse or Tab; setText from code
// still works.
QLineEdit* ReadOnlyEdit(const char* Name, const QString& Text)
{
    QLineEdit* edit = lineEdit(nullptr, Name);
    edit->setText(Text);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

// Uses the same number format as the derived count, so a figure in a question or refusal reads
// like the one in the dialog.
QString Quoted(double Value)
{
    return QStringLiteral("\"") + FloatToStrGeneral(Value) + QStringLiteral("\"");
}

} // namespace

// Widgets made here without a parent become children of the dialog once a layout takes them in,
// and Qt deletes them with it. The signals are connected last, so the initial texts run no filter.
TFormGeoBuildPlanning::TFormGeoBuildPlanning(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormGeoBuildPlanning"));
    setWindowTitle(QStringLiteral("Проектирование"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    LabelCaption = new QLabel;
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    layout->addWidget(LabelCaption);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    EditInputSquare = new QLineEdit(QStringLiteral("0.0000"));
    EditInputSquare->setObjectName(QStringLiteral("EditInputSquare"));
    LabelSq1Unit = new QLabel;
    LabelSq1Unit->setObjectName(QStringLiteral("LabelSq1Unit"));
    EditInputCount = new QLineEdit(QStringLiteral("0"));
    EditInputCount->setObjectName(QStringLiteral("EditInputCount"));
    // For display only: the checks read FFullArea and not this text, so whoever fills the dialog
    // has to set both.
    EditFullSquare = ReadOnlyEdit("EditFullSquare", QStringLiteral("0.0000"));
    LabelSq2Unit = new QLabel;
    LabelSq2Unit->setObjectName(QStringLiteral("LabelSq2Unit"));
    EditFullCount = ReadOnlyEdit("EditFullCount", QStringLiteral("-"));
    grid->addWidget(new QLabel(QStringLiteral("Площадь участков")), 0, 0);
    grid->addWidget(EditInputSquare, 0, 1);
    grid->addWidget(LabelSq1Unit, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Кол-во участков")), 1, 0);
    grid->addWidget(EditInputCount, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Общая площадь")), 2, 0);
    grid->addWidget(EditFullSquare, 2, 1);
    grid->addWidget(LabelSq2Unit, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Общее кол-во уч.")), 3, 0);
    grid->addWidget(EditFullCount, 3, 1);

    CheckBoxBad = new QCheckBox(QStringLiteral("Не стандартная конфигурация"));
    CheckBoxBad->setObjectName(QStringLiteral("CheckBoxBad"));
    layout->addWidget(CheckBoxBad);
    layout->addWidget(new QLabel(QStringLiteral("(В случае проблем с проектированием)")));

    auto* tables = new QHBoxLayout;
    tables->addWidget(new QLabel(QStringLiteral("В таблицу")));
    ComboBoxTables = new QComboBox;
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    tables->addWidget(ComboBoxTables, 1);
    layout->addLayout(tables);

    auto* buttons = new QHBoxLayout;
    BOk1 = commandButton(this, "BOk1", QStringLiteral("Отрезать"),
                         QStringLiteral("Отрезать заданное кол-во участков"));
    BOk2 = commandButton(this, "BOk2", QStringLiteral("Проектировать"),
                         QStringLiteral("Распроектировать весь участок заданной площадью"));
    BOk3 = commandButton(this, "BOk3", QStringLiteral("Разрезать"),
                         QStringLiteral("Проектировать заданное кол-во участков и выделить остаток"));
    BCancel = commandButton(this, "BCancel", QStringLiteral("Отменить"));
    for (QPushButton* b : {BOk1, BOk2, BOk3, BCancel})
        buttons->addWidget(b);
    // Enter in one of the input fields presses this button.
    BOk2->setDefault(true);
    layout->addLayout(buttons);
    // Keeps the window at the size the layout asks for, so it follows when the caption or a unit
    // label gets a longer text.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(EditInputSquare, &QLineEdit::textChanged, this, [this] { EditInputSquareChange(); });
    connect(EditInputCount, &QLineEdit::textChanged, this, [this] { EditInputCountChange(); });
    // BOk1 and BOk3 share one handler; the mode decides only what is stored in FDesignMode and how
    // the question is worded.
    connect(BOk1, &QPushButton::clicked, this, [this] { BOkCutClick(dmCut); });
    connect(BOk2, &QPushButton::clicked, this, [this] { BOk2Click(); });
    connect(BOk3, &QPushButton::clicked, this, [this] { BOkCutClick(dmSplit); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormGeoBuildPlanning::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Fields filled under FLoading did not refresh the count, so it is brought up to date whenever
    // the dialog is shown.
    showDerivedCount();
}

// The quotient is not rounded to whole plots: FFullArea 1000 and area 400 give 2.5. An area that
// is empty, 0 or negative shows "-", which also keeps 0 out of the division.
void TFormGeoBuildPlanning::showDerivedCount()
{
    const double area = FieldValue(EditInputSquare);
    EditFullCount->setText(area > 0 ? FloatToStrGeneral(FFullArea / area) : QStringLiteral("-"));
}

void TFormGeoBuildPlanning::EditInputSquareChange()
{
    if (FLoading)
        return;
    // The filter goes first, because the count has to come from the text it leaves behind.
    FilterNumericEdit(EditInputSquare, 15, 4);
    showDerivedCount();
}

// The derived count depends on the area alone, so nothing is refreshed here. A text set under
// FLoading skips this filter, which is why the button handlers still check the sign.
void TFormGeoBuildPlanning::EditInputCountChange()
{
    if (FLoading)
        return;
    FilterEditChars(EditInputCount, QStringLiteral("0123456789"));
}

// Goes by the shown text, so an empty list and a blank entry both count as no choice. On false the
// balloon is already up and the caller just returns.
bool TFormGeoBuildPlanning::tableChosen()
{
    if (!ComboBoxTables->currentText().isEmpty())
        return true;
    Refuse(ComboBoxTables, QStringLiteral("Таблица не выбрана."));
    return false;
}

// Needs both numbers, unlike BOk2Click. With FFullArea 1000 and area 300 the limit is 3.33: a
// count of 3 passes, 4 is refused with the limit in the message.
void TFormGeoBuildPlanning::BOkCutClick(int Mode)
{
    const double area = FieldValue(EditInputSquare);
    const double count = FieldValue(EditInputCount);
    // Zero is tested before the sign so that an empty field gets its own message.
    if (area == 0) {
        Refuse(EditInputSquare, QStringLiteral("Не введена площадь участков."));
        return;
    }
    if (area < 0) {
        Refuse(EditInputSquare, QStringLiteral("Площадь не может быть меньше или равной 0."));
        return;
    }
    if (count == 0) {
        Refuse(EditInputCount, QStringLiteral("Не введено кол-во участков."));
        return;
    }
    if (count < 0) {
        Refuse(EditInputCount, QStringLiteral("Кол-во участков не может быть меньше или равным 0."));
        return;
    }
    // The checks above have left area greater than 0, which this division needs.
    const double fits = FFullArea / area;
    if (count > fits) {
        Refuse(EditInputCount,
               QStringLiteral("Кол-во участков не может быть больше ") + Quoted(fits) + QStringLiteral("."));
        return;
    }
    // The next press overwrites these, so a missing table or a declined question needs no undo.
    FPlotArea = area;
    FPlotCount = count;
    FDesignMode = Mode;
    if (!tableChosen())
        return;
    const QString question =
        Mode == dmCut
            ? QStringLiteral("Отпроектировать ") + Quoted(count) + QStringLiteral(" участок(ов) площадью ") +
                  Quoted(area) + QStringLiteral(" ?")
            : QStringLiteral("Отрезать ") + Quoted(count) + QStringLiteral(" участок(ов) площадью ") +
                  Quoted(area) + QStringLiteral(" и последний как остаток площади?");
    if (AskConfirmation(question, mbOKCancel) == mrOk)
        done(mrYes);
}

// One of the two numbers is enough, and the area wins when both are given. With FFullArea 1000,
// area 300 and count 5 give plots of 300 and a count of 3.33; an empty area and count 4 give plots
// of 250.
void TFormGeoBuildPlanning::BOk2Click()
{
    const double area = FieldValue(EditInputSquare);
    const double count = FieldValue(EditInputCount);
    // Also ensures that the else branch below, reached with area 0, has a count other than 0 to
    // divide by.
    if (area == 0 && count == 0) {
        Refuse(EditInputSquare,
               QStringLiteral("Для проектирования необходимо ввести площадь или кол-во участков."));
        return;
    }
    if (area != 0) {
        if (area < 0) {
            Refuse(EditInputSquare, QStringLiteral("Площадь не может быть меньше или равной 0."));
            return;
        }
        // An area equal to the whole figure passes and gives one plot.
        if (area > FFullArea) {
            Refuse(EditInputSquare, QStringLiteral("Площадь не может быть больше площади фигуры."));
            return;
        }
        FPlotArea = area;
        FPlotCount = FFullArea / area;
    } else {
        if (count < 0) {
            Refuse(EditInputCount, QStringLiteral("Кол-во участков не может быть меньше или равным 0."));
            return;
        }
        FPlotArea = FFullArea / count;
        FPlotCount = count;
    }
    FDesignMode = dmDesign;
    if (!tableChosen())
        return;
    // Asks with the stored pair, so the user sees the derived number next to the typed one before
    // agreeing.
    if (AskConfirmation(QStringLiteral("Отпроектировать ") + Quoted(FPlotCount) +
                            QStringLiteral(" участок(ов) площадью ") + Quoted(FPlotArea) +
                            QStringLiteral(" ?"),
                        mbOKCancel) == mrOk)
        done(mrYes);
}
