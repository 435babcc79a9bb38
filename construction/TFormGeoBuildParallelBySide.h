// "Сторону параллельно": whether the picked side is moved to the point shown on the map or by a
// distance typed here, and that distance (any value but 0; a negative one moves it the other way).
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildParallelBySide : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildParallelBySide(QWidget* Parent = nullptr);

    QComboBox* ComboBoxSet = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLengthUnit = nullptr;

protected:
    bool CheckValues() override;
};
