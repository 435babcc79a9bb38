// "Настройка подписей": the modal dialog that edits the automatic labels of one layer (visibility,
// zoom range, labelled column, label and leader styles, anchor, offset, placement, limits). Its
// callers fill it from a label properties record with LoadFrom and read it back with SaveTo.
//
// Decisions:
// - "Составить..." builds a computed column through the expression entry BuildExpression (the
//   builder "Запрос" unless replaced); without a dataset, or with the entry emptied, it says
//   "Составление выражений недоступно.".
// - The lines of a built expression are joined by blanks: a column name is one line.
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

// The expression builder "Запрос" over Parent with Columns offered and Expression as its start
// text; true with the edited text (lines joined by "\n") unless cancelled.
bool BuildLabelExpression(QWidget* Parent, const QStringList& Columns, QString& Expression);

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
    // The column list "[нет]" + Names with Current chosen ("[нет]" when it is empty or not there);
    // for callers that know a table's columns without a dataset.
    void SetFieldNames(const QStringList& Names, const QString& Current);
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
        BuildExpression = &BuildLabelExpression;

protected:
    void showEvent(QShowEvent* Event) override;
};
