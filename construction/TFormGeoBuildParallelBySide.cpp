/*
 * Sets up a dialog with a mode combo and one length row, and accepts the length only when it reads
 * as a number other than 0.
 */
#include "construction/TFormGeoBuildParallelBySide.h"

#include <QLineEdit>

TFormGeoBuildParallelBySide::TFormGeoBuildParallelBySide(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildParallelBySide", QStringLiteral("Сторону параллельно"), 123, 34,
                      48, 90)
{
    ComboBoxSet = AddModeCombo();
    AddRowLabel(0, QStringLiteral("Расстояние"), "Label1");
    EditLength1 = AddLengthEdit(0, "EditLength1", true);
    LabelLengthUnit = AddUnitLabel(0, "LabelLengthUnit");
}

bool TFormGeoBuildParallelBySide::CheckValues()
{
    // Checked in both modes, also while the field is hidden.
    double d = 0;
    // Either failure ends here, so true means d was read and is not 0, for example -4.
    if (!ReadLength(EditLength1, d) || d == 0) {
        Refuse(EditLength1, QStringLiteral("Расстояние не может быть равным 0."));
        return false;
    }
    return true;
}
