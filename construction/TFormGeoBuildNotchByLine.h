// "Линейные засечки": the distances of a linear notch from the first and the second base point.
// "Ок" refuses a distance of 0 or less, and two distances whose sum falls short of the base
// FBaseDistance (the circles would not meet).
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildNotchByLine : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildNotchByLine(QWidget* Parent = nullptr);

    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLength1Unit = nullptr;
    QLineEdit* EditLength2 = nullptr;
    QLabel* LabelLength2Unit = nullptr;
    // The distance between the base points, set by the caller.
    double FBaseDistance = 0;

protected:
    bool CheckValues() override;
};
