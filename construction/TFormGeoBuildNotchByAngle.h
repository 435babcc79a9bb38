// "Угловые засечки": the two angles of an angular notch, at the first and at the second base point.
// "Ок" refuses a sum of 180° or more (the rays would never meet on the chosen side).
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildNotchByAngle : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildNotchByAngle(QWidget* Parent = nullptr);

    QSpinBox* EditAngle1Grad = nullptr;
    QSpinBox* EditAngle1Min = nullptr;
    QSpinBox* EditAngle1Sec = nullptr;
    QSpinBox* EditAngle2Grad = nullptr;
    QSpinBox* EditAngle2Min = nullptr;
    QSpinBox* EditAngle2Sec = nullptr;

protected:
    bool CheckValues() override;
};
