/*
 * Lays out an angle row and a distance row on the shared TGeoBuildDialog base and lets only a
 * distance above 0 through its check.
 */
#include "construction/TFormGeoBuildSurvey.h"

#include <QLineEdit>

TFormGeoBuildSurvey::TFormGeoBuildSurvey(QWidget* Parent)
    : TGeoBuildDialog(Parent, "FormGeoBuildSurvey", QStringLiteral("Прямая геосъемка"), 123, 8, 72, 90)
{
    AddRowLabel(0, QStringLiteral("Угол"), "Label1");
    AddAngleEdits(0, EditAngle1Grad, EditAngle1Min, EditAngle1Sec, "EditAngle1Grad", "EditAngle1Min",
                  "EditAngle1Sec");
    AddRowLabel(1, QStringLiteral("Расстояние"), "Label2");
    EditLength1 = AddLengthEdit(1, "EditLength1", true);
    LabelLengthUnit = AddUnitLabel(1, "LabelLengthUnit");
}

bool TFormGeoBuildSurvey::CheckValues()
{
    double d = 0;
    // Unreadable text and a value of 0 or less get the same refusal; the angle is not checked
    // here.
    if (!ReadLength(EditLength1, d) || d <= 0) {
        Refuse(EditLength1, QStringLiteral("Расстояние не может быть меньше или равным 0."));
        return false;
    }
    return true;
}
