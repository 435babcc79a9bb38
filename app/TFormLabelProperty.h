// "Настройка подписей": the modal dialog that edits the automatic labels of one layer (visibility,
// zoom range, labelled column, label and leader styles, anchor, offset, placement, limits). Its
// callers fill it from a label properties record with LoadFrom and read it back with SaveTo.
//
// Decisions:
// - "Составить..." builds a computed column through the expression entry BuildExpression; while
//   nothing installs that entry, it says "Составление выражений недоступно." like a layer without
//   a dataset does.
// - A zoom or number edit whose text is no number counts as empty and becomes "0".
#pragma once

#include "engine/LabelProperties.h"
#include "engine/Style.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace engine {
class Dataset;
}

class TFormLabelProperty : public QDialog {
    Q_OBJECT
public:
    explicit TFormLabelProperty(QWidget* Parent = nullptr);

    QGroupBox* GroupBoxCommon = nullptr;
    QCheckBox* CheckBoxVisible = nullptr;
    QCheckBox* CheckBoxLabelZoom = nullptr;
    QLabel* LabelLabelZoomMin = nullptr;
    QLabel* LabelLabelZoomMax = nullptr;
    QLineEdit* EditLabelZoomMin = nullptr;
    QLineEdit* EditLabelZoomMax = nullptr;
    QLabel* LabelLabelZoomMinUnit = nullptr;
    QLabel* LabelLabelZoomMaxUnit = nullptr;
    QGroupBox* GroupBoxDataset = nullptr;
    QComboBox* ComboBoxField = nullptr;
    QPushButton* BBuildField = nullptr;
    QGroupBox* GroupBoxStyle = nullptr;
    QPushButton* BPickStyleText = nullptr;
    QPushButton* BPickStyleLine = nullptr;
    QRadioButton* RadioButtonLineType1 = nullptr;
    QRadioButton* RadioButtonLineType2 = nullptr;
    QRadioButton* RadioButtonLineType3 = nullptr;
    QGroupBox* GroupBoxPos = nullptr;
    // BPosCC, BPosTL, BPosTC, BPosTR, BPosCL, BPosCR, BPosBL, BPosBC, BPosBR: by label position 0-8.
    QToolButton* PositionButtons[9] = {};
    QLineEdit* EditOffset = nullptr;
    QCheckBox* CheckBoxParallel = nullptr;
    QGroupBox* GroupBoxAdd = nullptr;
    QLineEdit* EditMax = nullptr;
    QCheckBox* CheckBoxDuplicate = nullptr;
    QCheckBox* CheckBoxOverlap = nullptr;
    QCheckBox* CheckBoxPartialObjects = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    engine::Style FStyle;
    engine::Dataset* FDataset = nullptr;
    bool FUpdating = false;

    // Fills the controls from Props (the column list from Dataset, which may be nil).
    void LoadFrom(const engine::LabelProperties& Props, engine::Dataset* Dataset);
    // Writes the controls back into Props (item 0 of the column list clears the column).
    void SaveTo(engine::LabelProperties& Props) const;
    // The checked position button's label position (0-8).
    int Position() const;
    void SetPosition(int Position);
    int LineType() const;

    void UpdateControls();
    bool ValidateValues();
    void BOkClick();
    void BBuildFieldClick();
    void BPickStyleLineClick();
    void BPickStyleTextClick();

    // The expression dialog of "Составить...": Columns to offer, Expression starting with the
    // current column text; true with the expression when confirmed.
    static inline std::function<bool(QWidget* Parent, const QStringList& Columns, QString& Expression)>
        BuildExpression;

protected:
    void showEvent(QShowEvent* Event) override;
};
