// "Создание границы смежника": how the next adjoiners are drawn (the strip's width, side and style,
// the leaders with their length and letters, the name, the simple mode), with presets by map scale.
// EditAdjoinerDrawingOptions exchanges the run's adjoiner settings with it.
//
// Decisions:
// - Each time the dialog is shown the strip colour is drawn anew from the palette, so that
//   neighbouring adjoiners differ.
// - A width of 0 or less is refused; so is a leader length of 0 or less while leaders are used.
//   Without leaders an empty or non-positive length is taken as 0.
// - Numbers accept "," as the decimal separator.
#pragma once

#include "engine/Style.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormAdjoinCreate : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdjoinCreate(QWidget* Parent = nullptr);

    QLineEdit* EditBorderHeight = nullptr;
    QComboBox* ComboBoxBorderType = nullptr;
    QPushButton* BPickStyleRegion = nullptr;
    QComboBox* ComboBoxScale = nullptr;
    QCheckBox* CheckBoxUseDirection = nullptr;
    QLabel* LabelDirectionLength = nullptr;
    QLineEdit* EditDirectionLength = nullptr;
    QLabel* LabelDirectionLengthUnit = nullptr;
    QLabel* LabelDirectionType = nullptr;
    QComboBox* ComboBoxDirectionType = nullptr;
    QPushButton* BPickStyleLine = nullptr;
    QPushButton* BPickStyleText = nullptr;
    QCheckBox* CheckBoxWriteName = nullptr;
    QCheckBox* CheckBoxSimple = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The dialog's own copy of the adjoiner style: region for the strip, line for the leaders, text
    // for the letters and the name.
    engine::Style FStyle;

    // Enables the leader controls while leaders are used and draws the samples again.
    void UpdateControls();
    // "Сохранить": false, with a balloon at the edit, for a width or leader length refused.
    bool Validate();
    // A scale preset: its width and leader length into the edits.
    void ComboBoxScaleChange();
    // The values as the edits hold them (0 for a text that is not a number).
    double BorderHeight() const;
    double DirectionLength() const;

protected:
    void showEvent(QShowEvent* Event) override;
    void reject() override;

private:
    void pickStyle(int Part);
};

// Fills the dialog from the adjoiner settings and AdjoinerSimpleMode, shows it, and takes the values
// back for the rest of the run (the settings file is written by the next save of the settings).
// False on "Отменить": nothing changes.
bool EditAdjoinerDrawingOptions(QWidget* Parent);
