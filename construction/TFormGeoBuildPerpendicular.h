// "Построение перпендикуляров": the distance along the base (0 or more) and the distance square to
// it (above 0) of a perpendicular offset.
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildPerpendicular : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildPerpendicular(QWidget* Parent = nullptr);

    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLength1Unit = nullptr;
    QLineEdit* EditLength2 = nullptr;
    QLabel* LabelLength2Unit = nullptr;

protected:
    bool CheckValues() override;
};
