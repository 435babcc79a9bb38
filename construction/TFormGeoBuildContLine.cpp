/*
 * Sets up a dialog with a mode combo and one length row, and accepts the length only when it can
 * be read and is not 0.
 */
#include "construction/TFormGeoBuildContLine.h"

#include <QLineEdit>

TFormGeoBuildContLine::TFormGeoBuildContLine(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildContLine", QStringLiteral("Продление линии"), 123, 34, 48, 90)
{
    ComboBoxSet = AddModeCombo();
    AddRowLabel(0, QStringLiteral("На расстояние"), "Label1");
    EditLength1 = AddLengthEdit(0, "EditLength1", false);
    LabelLengthUnit = AddUnitLabel(0, "LabelLengthUnit");
}

bool TFormGeoBuildContLine::CheckValues()
{
    // Checked in both modes, also while the field is hidden.
    double d = 0;
    // A failed read and an exact 0 share one refusal; a d of -3 gets past the test.
    if (!ReadLength(EditLength1, d) || d == 0) {
        Refuse(EditLength1, QStringLiteral("Расстояние не может быть меньше или равным 0."));
        return false;
    }
    return true;
}
