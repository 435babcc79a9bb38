// "Продление линии": whether a line is extended to the point shown on the map or by a distance
// typed here, and that distance (any value but 0; a negative one shortens the line). The distance
// is not filtered while it is typed; "Ок" refuses a text that is no number.
#pragma once

#include "construction/GeoBuildDialog.h"

class TFormGeoBuildContLine : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildContLine(QWidget* Parent = nullptr);

    QComboBox* ComboBoxSet = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLengthUnit = nullptr;

protected:
    bool CheckValues() override;
};
