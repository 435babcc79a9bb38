/*
 * Sets up two length rows and checks each length by itself, then their sum against the base
 * distance.
 */
#include "construction/TFormGeoBuildNotchByLine.h"

#include "core/base/Strings.h"

#include <QLineEdit>

TFormGeoBuildNotchByLine::TFormGeoBuildNotchByLine(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildNotchByLine", QStringLiteral("Линейные засечки"), 123, 8, 72, 90)
{
    AddRowLabel(0, QStringLiteral("Расст. от 1й точки"), "Label1");
    EditLength1 = AddLengthEdit(0, "EditLength1", true);
    LabelLength1Unit = AddUnitLabel(0, "LabelLength1Unit");
    AddRowLabel(1, QStringLiteral("Расст. от 2й точки"), "Label2");
    EditLength2 = AddLengthEdit(1, "EditLength2", true);
    LabelLength2Unit = AddUnitLabel(1, "LabelLength2Unit");
}

bool TFormGeoBuildNotchByLine::CheckValues()
{
    const QString notPositive = QStringLiteral("Расстояние не может быть меньше или равным 0.");
    double l1 = 0, l2 = 0;
    // The lengths are checked in order and the first failure returns, so the sum below is formed
    // only from two positive numbers.
    if (!ReadLength(EditLength1, l1) || l1 <= 0) {
        Refuse(EditLength1, notPositive);
        return false;
    }
    if (!ReadLength(EditLength2, l2) || l2 <= 0) {
        Refuse(EditLength2, notPositive);
        return false;
    }
    // With a base of 100, lengths 40 and 50 are refused and 60 and 50 pass. FBaseDistance must be
    // set beforehand; at its initial 0 this test refuses nothing.
    if (l1 + l2 < FBaseDistance) {
        Refuse(EditLength1, QStringLiteral("Сумма длин должна превышать расстояние между точками (") +
                                FloatToStrGeneral(FBaseDistance) + QStringLiteral(")."));
        return false;
    }
    return true;
}
