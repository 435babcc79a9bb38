/*
 * Edits a window width, a scale and a centre, keeping width and scale in step by the rule width =
 * scale * FPaperWidth. A change in an edit runs EditChanged, which filters the text, reads the
 * number and writes the partner through setLinked. FUpdating suspends that reaction while the
 * dialog itself or the caller writes. The paper width has to be set before the user types, since
 * it starts at 0. OK passes through ValidateValues before the dialog ends with mrYes.
 */
#include "app/dialogs/TFormZoomTo.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kIntDigits = 15;
// Also the precision setLinked writes with, so typed and computed numbers share one limit.
constexpr int kFracDigits = 8;

} // namespace

TFormZoomTo::TFormZoomTo(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormZoomTo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Задать масштаб"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    EditWnd = lineEdit(GroupBox1, "EditWnd");
    EditZoom = lineEdit(GroupBox1, "EditZoom");
    EditCenterX = lineEdit(GroupBox1, "EditCenterX");
    EditCenterY = lineEdit(GroupBox1, "EditCenterY");
    for (QLineEdit* e : {EditWnd, EditZoom, EditCenterX, EditCenterY})
        e->setMinimumWidth(160);
    LabelWndUnit = captionLabel(GroupBox1, "LabelWndUnit", QString());
    LabelZoomUnit = captionLabel(GroupBox1, "LabelZoomUnit", QString());
    LabelCenterXUnit = captionLabel(GroupBox1, "LabelCenterXUnit", QString());
    LabelCenterYUnit = captionLabel(GroupBox1, "LabelCenterYUnit", QString());

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(captionLabel(GroupBox1, "Label1", QStringLiteral("Размер окна:")), 0, 0);
    grid->addWidget(EditWnd, 0, 2);
    grid->addWidget(LabelWndUnit, 0, 3);
    grid->addWidget(captionLabel(GroupBox1, "Label2", QStringLiteral("Масштаб:")), 1, 0);
    grid->addWidget(captionLabel(GroupBox1, "Label3", QStringLiteral("1 см = ")), 1, 1, Qt::AlignRight);
    grid->addWidget(EditZoom, 1, 2);
    grid->addWidget(LabelZoomUnit, 1, 3);
    grid->addWidget(captionLabel(GroupBox1, "Label4", QStringLiteral("Центр:")), 2, 0);
    grid->addWidget(captionLabel(GroupBox1, "Label5", QStringLiteral("X:")), 2, 1, Qt::AlignRight);
    grid->addWidget(EditCenterX, 2, 2);
    grid->addWidget(LabelCenterXUnit, 2, 3);
    grid->addWidget(captionLabel(GroupBox1, "Label6", QStringLiteral("Y:")), 3, 1, Qt::AlignRight);
    grid->addWidget(EditCenterY, 3, 2);
    grid->addWidget(LabelCenterYUnit, 3, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(GroupBox1);
    auto* buttons = okCancelRow(this, QStringLiteral("Задать"), BOk, BCancel);
    layout->addLayout(buttons);

    // The centre edits are connected too: they need the filtering, although EditChanged links
    // nothing for them.
    for (QLineEdit* edit : {EditWnd, EditZoom, EditCenterX, EditCenterY})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChanged(edit); });
    connect(BOk, &QPushButton::clicked, this, &TFormZoomTo::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormZoomTo::BCancelClick);
}

void TFormZoomTo::EditChanged(QLineEdit* Edit)
{
    if (FUpdating)
        return;
    // The filter's own change of the text comes back here and links from the filtered text.
    if (FilterNumericEdit(Edit, kIntDigits, kFracDigits) > 0)
        return;
    double value = 0;
    const bool valid = ReadTypedNumber(Edit, value);
    // With a paper width of 25, a size of 5000 gives the scale 5000 / 25 = 200, and typing 200 as
    // the scale gives 5000 back. While the paper width is 0 no division takes place and the scale
    // is emptied.
    if (Edit == EditWnd)
        setLinked(EditZoom, valid && FPaperWidth != 0, FPaperWidth != 0 ? value / FPaperWidth : 0);
    else if (Edit == EditZoom)
        setLinked(EditWnd, valid, value * FPaperWidth);
}

void TFormZoomTo::setLinked(QLineEdit* Edit, bool Valid, double Value)
{
    // setText emits textChanged at once. Without the flag the partner would recompute the edit
    // being typed in: with a paper width of 3, a size of 10 gives 3.33333333, which would come
    // back as 9.99999999 and replace the 10.
    FUpdating = true;
    Edit->setText(Valid ? FloatToStrFixed(kFracDigits, Value) : QString());
    FUpdating = false;
}

bool TFormZoomTo::checkPositive(QLineEdit* Edit)
{
    // A blank edit becomes "0" and then fails the test below, so the user sees the value being
    // complained about. FUpdating is normally clear here, so this setText also goes through
    // EditChanged and updates the linked edit.
    if (Edit->text().trimmed().isEmpty())
        Edit->setText(QStringLiteral("0"));
    double value = 0;
    if (ReadTypedNumber(Edit, value) && value > 0)
        return true;
    Edit->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"),
                    QStringLiteral("Значение не может быть меньше или равным 0."), 2, Edit);
    return false;
}

bool TFormZoomTo::ValidateValues()
{
    // The check stops at the first failure, so a single edit gets the focus and the balloon, and
    // the centre edits are not touched until both values pass.
    if (!checkPositive(EditWnd) || !checkPositive(EditZoom))
        return false;
    // Zero and negative numbers are acceptable for a centre, so there is no positive check; blanks
    // are just filled in.
    for (QLineEdit* edit : {EditCenterX, EditCenterY})
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
    return true;
}

void TFormZoomTo::BOkClick()
{
    if (ValidateValues())
        done(mrYes);
}

void TFormZoomTo::BCancelClick()
{
    done(mrCancel);
}

void TFormZoomTo::reject()
{
    // Escape and the close box answer as the cancel button does.
    done(mrCancel);
}
