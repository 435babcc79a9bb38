/*
 * Sets up two length rows and checks them in order with different lower limits, stopping at the
 * first that fails.
 */
#include "construction/TFormGeoBuildPerpendicular.h"

#include <QLineEdit>

TFormGeoBuildPerpendicular::TFormGeoBuildPerpendicular(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildPerpendicular", QStringLiteral("Построение перпендикуляров"), 123,
                      8, 72, 90)
{
    AddRowLabel(0, QStringLiteral("1-е расстояние"), "Label1");
    EditLength1 = AddLengthEdit(0, "EditLength1", true);
    LabelLength1Unit = AddUnitLabel(0, "LabelLength1Unit");
    AddRowLabel(1, QStringLiteral("2-е расстояние"), "Label2");
    EditLength2 = AddLengthEdit(1, "EditLength2", true);
    LabelLength2Unit = AddUnitLabel(1, "LabelLength2Unit");
}

bool TFormGeoBuildPerpendicular::CheckValues()
{
    double d1 = 0, d2 = 0;
    // Here 0 is allowed, unlike in the second length: 0 and 5 pass, 5 and 0 are refused at the
    // second field.
    if (!ReadLength(EditLength1, d1) || d1 < 0) {
        Refuse(EditLength1, QStringLiteral("Расстояние не может быть меньше 0."));
        return false;
    }
    if (!ReadLength(EditLength2, d2) || d2 <= 0) {
        Refuse(EditLength2, QStringLiteral("Расстояние не может быть меньше или равным 0."));
        return false;
    }
    return true;
}
