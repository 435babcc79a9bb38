// "Параллельность": whether an object is shifted to the point shown on the map or by a distance
// typed here, that distance (any value but 0; a negative one shifts the other way) and whether a
// copy is made.
#pragma once

#include "construction/GeoBuildDialog.h"

class QCheckBox;

class TFormGeoBuildParallel : public TGeoBuildDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildParallel(QWidget* Parent = nullptr);

    QComboBox* ComboBoxSet = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLabel* LabelLengthUnit = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckBoxCopy = nullptr;

protected:
    bool CheckValues() override;
};
