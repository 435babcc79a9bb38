/*
 * Sets up a mode combo, one length row with a note on negative values and a copy box, and accepts
 * the length only when it reads as a number other than 0.
 */
#include "construction/TFormGeoBuildParallel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TFormGeoBuildParallel::TFormGeoBuildParallel(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildParallel", QStringLiteral("Параллельность"), 191, 34, 90, 158)
{
    ComboBoxSet = AddModeCombo();
    AddRowLabel(0, QStringLiteral("Расстояние"), "Label1");
    EditLength1 = AddLengthEdit(0, "EditLength1", true);
    LabelLengthUnit = AddUnitLabel(0, "LabelLengthUnit");
    Label2 = new QLabel(QStringLiteral("При отрицательном  значении построение будет в другую сторону"),
                        GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setGeometry(8, 40, 217, 42);
    // The copy box is a child of the dialog, while the note above belongs to GroupBox1, so their
    // coordinates count from different corners.
    CheckBoxCopy = new QCheckBox(QStringLiteral("Сделать копию"), this);
    CheckBoxCopy->setObjectName(QStringLiteral("CheckBoxCopy"));
    CheckBoxCopy->setGeometry(32, 132, 233, 17);
}

bool TFormGeoBuildParallel::CheckValues()
{
    // Checked in both modes, also while the field is hidden.
    double d = 0;
    // A d of -2 passes; the copy box plays no part in the check.
    if (!ReadLength(EditLength1, d) || d == 0) {
        Refuse(EditLength1, QStringLiteral("Расстояние не может быть меньше или равным 0."));
        return false;
    }
    return true;
}
