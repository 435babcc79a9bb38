// "Окружность от угла": whether the circle's radius is shown on the map or typed here, and that
// radius (any value but 0; a negative one cuts the circle out of the object).
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildCircleBySide : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildCircleBySide(QWidget* Parent = nullptr);

    QComboBox* ComboBoxSet = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLength1Unit = nullptr;

protected:
    bool CheckValues() override;
};
