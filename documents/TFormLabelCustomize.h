// "Настройка подписи": one edited label of a layer (text, visibility, leader line, rotation, text
// style and the anchor position of the nine buttons); the label changes only on "Сохранить".
#pragma once

#include "engine/Style.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class MapWindowContext;

namespace engine {
class Label;
}

class TFormLabelCustomize : public QDialog {
    Q_OBJECT
public:
    explicit TFormLabelCustomize(QWidget* Parent = nullptr);

    void DrawStyleSample();
    bool ValidateInput();
    void BPickStyleTextClick();
    void BOkClick();

    // The position button of a label position code (0 centre ... 8 bottom right); nullptr outside.
    QToolButton* PositionButton(int Code) const;
    // The code of the position button that is down.
    int PositionCode() const;

    QLineEdit* EditCaption = nullptr;
    QToolButton* BPickStyleText = nullptr;
    QRadioButton* RadioButtonLineType1 = nullptr;
    QRadioButton* RadioButtonLineType2 = nullptr;
    QRadioButton* RadioButtonLineType3 = nullptr;
    QSpinBox* EditRotation = nullptr;
    QCheckBox* CheckBoxVisible = nullptr;
    QToolButton* BPosTL = nullptr;
    QToolButton* BPosTC = nullptr;
    QToolButton* BPosTR = nullptr;
    QToolButton* BPosCL = nullptr;
    QToolButton* BPosCC = nullptr;
    QToolButton* BPosCR = nullptr;
    QToolButton* BPosBL = nullptr;
    QToolButton* BPosBC = nullptr;
    QToolButton* BPosBR = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    engine::Style FStyle;
    QImage FSample;
    bool FLoading = false;

protected:
    void showEvent(QShowEvent* Event) override;
};

// The dialog on Label; the label takes the values after "Сохранить".
void EditLabel(MapWindowContext& Map, engine::Label& Label);
