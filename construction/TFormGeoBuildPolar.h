// "Полярные координаты": the angle from the orientation and the distance (above 0) of a polar point.
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildPolar : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildPolar(QWidget* Parent = nullptr);

    QSpinBox* EditAngle1Grad = nullptr;
    QSpinBox* EditAngle1Min = nullptr;
    QSpinBox* EditAngle1Sec = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLengthUnit = nullptr;

protected:
    bool CheckValues() override;
};
