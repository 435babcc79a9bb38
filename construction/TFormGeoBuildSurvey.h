// "Прямая геосъемка": the angle from the north and the distance (above 0) of a direct survey.
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildSurvey : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildSurvey(QWidget* Parent = nullptr);

    QSpinBox* EditAngle1Grad = nullptr;
    QSpinBox* EditAngle1Min = nullptr;
    QSpinBox* EditAngle1Sec = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLengthUnit = nullptr;

protected:
    bool CheckValues() override;
};
