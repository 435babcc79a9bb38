/*
 * Sets up a dialog with a mode combo and one length row, and passes its values only when the
 * length reads as a number other than 0.
 */
#include "construction/TFormGeoBuildCircleBySide.h"

#include <QLineEdit>

TFormGeoBuildCircleBySide::TFormGeoBuildCircleBySide(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildCircleBySide", QStringLiteral("Окружность от угла"), 123, 34, 48,
                      90)
{
    ComboBoxSet = AddModeCombo();
    AddRowLabel(0, QStringLiteral("Радиус"), "Label1");
    EditLength1 = AddLengthEdit(0, "EditLength1", true);
    LabelLength1Unit = AddUnitLabel(0, "LabelLength1Unit");
}

bool TFormGeoBuildCircleBySide::CheckValues()
{
    // Checked in both modes, also while the field is hidden.
    double d = 0;
    // The read comes first, so d is compared only after it succeeded; a d of -5 passes, 0 does
    // not.
    if (!ReadLength(EditLength1, d) || d == 0) {
        Refuse(EditLength1, QStringLiteral("Расстояние не может быть равным 0."));
        return false;
    }
    return true;
}
