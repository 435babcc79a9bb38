/*
 * Sets up two rows of degree, minute and second fields and accepts them only when the two angles
 * add up to less than 180.
 */
#include "construction/TFormGeoBuildNotchByAngle.h"

#include <QGroupBox>
#include <QSpinBox>

TFormGeoBuildNotchByAngle::TFormGeoBuildNotchByAngle(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildNotchByAngle", QStringLiteral("Угловые засечки"), 123, 8, 72, 90)
{
    AddRowLabel(0, QStringLiteral("1-й угол"), "Label1");
    AddAngleEdits(0, EditAngle1Grad, EditAngle1Min, EditAngle1Sec, "EditAngle1Grad", "EditAngle1Min",
                  "EditAngle1Sec");
    AddRowLabel(1, QStringLiteral("2-й угол"), "Label2");
    AddAngleEdits(1, EditAngle2Grad, EditAngle2Min, EditAngle2Sec, "EditAngle2Grad", "EditAngle2Min",
                  "EditAngle2Sec");
}

bool TFormGeoBuildNotchByAngle::CheckValues()
{
    const double a1 = Angle(EditAngle1Grad, EditAngle1Min, EditAngle1Sec);
    const double a2 = Angle(EditAngle2Grad, EditAngle2Min, EditAngle2Sec);
    // The limit itself is refused: 100 and 80 give 180 and fail, 100 and 79 give 179 and pass.
    if (a1 + a2 >= 180) {
        // The balloon points at the second angle; the focus stays where the user is.
        Refuse(EditAngle2Grad, QStringLiteral("Сумма углов должна меньше 180°."), false);
        return false;
    }
    return true;
}
