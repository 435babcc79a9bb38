// The program settings dialog "Настройки программы": the default projection and plan bounds, units,
// the default styles of new, selected and edited objects, the construction switches, DMF import and
// system switches. OK applies them to the program's settings (new objects, tables and map windows)
// and saves the settings file; windows already open keep theirs.
//
// Decisions:
// - A plan bound must be a whole number that fits the settings' integer ("Введите число." otherwise).
// - A settings file that cannot be written is an error of applying: the operation's error box, false;
//   the values applied stay in memory.
// - A decimals box with no row chosen keeps the current number of decimals.
// - The page "DMF" edits the exchange formats' own switches, found by their keys; where the program
//   runs without the exchange formats its boxes are unavailable.
#pragma once

#include "core/coords/Projections.h"
#include "engine/Style.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TFormProgramSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgramSettings(QWidget* Parent = nullptr);

    // The controls from the program's settings.
    void LoadSettings();
    // The style buttons' samples and the decimals box's state.
    void RefreshSamples();
    // The checks of OK in their order; false (page shown, control focused, balloon) at the first failure.
    bool ValidateControls();
    // The values into the program's settings in the order of the dialog, then the settings file;
    // false with LastMessage when the file could not be written.
    bool ApplySettings();

    void BBrowseProjClick();
    void BOkClick();

    // The dialog's own copies, applied on OK.
    mxProjection Projection;
    engine::Style Styles[3]; // new, selected and edited objects

    QTabWidget* PageControl = nullptr;
    QLineEdit* EditProjInfo = nullptr;
    QPushButton* BBrowseProj = nullptr;
    QLineEdit* EditMinX = nullptr;
    QLineEdit* EditMinY = nullptr;
    QLineEdit* EditMaxX = nullptr;
    QLineEdit* EditMaxY = nullptr;
    QComboBox* ComboBoxUnitCoords = nullptr;
    QComboBox* ComboBoxUnitMap = nullptr;
    QComboBox* ComboBoxUnitArea = nullptr;
    // [style: 0 new, 1 selected, 2 edited][group: 0 symbol, 1 line, 2 region, 3 text]
    QToolButton* StyleButtons[3][4] = {};
    QCheckBox* CheckBoxRoundCoords = nullptr;
    QComboBox* ComboBoxRoundCoordsTo = nullptr;
    QLabel* LabelRoundCoordsTo = nullptr;
    QComboBox* ComboBoxSnapToNode = nullptr;
    QCheckBox* CheckBoxSnapNodeMoveDublicate = nullptr;
    QCheckBox* CheckBoxSnapNodeDelDublicate = nullptr;
    QCheckBox* CheckBoxShowBuildMessage = nullptr;
    QCheckBox* CheckBoxSaveBuildPoints = nullptr;
    QCheckBox* CheckBoxLearnMode = nullptr;
    QLineEdit* EditFindDublRadius = nullptr;
    QCheckBox* CheckBoxDMFLabelsNoBuild = nullptr;
    QCheckBox* CheckBoxDMFNoError = nullptr;
    QCheckBox* CheckBoxSaveGWPCompact = nullptr;
    QCheckBox* CheckBoxOpenNoZoom = nullptr;
    QCheckBox* CheckBoxCanBlock = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void pickStyle(int Which, int Group);
    QLineEdit* boundEdit(int Index) const;
};

// Shows the program settings dialog; true when the values were applied and saved.
bool EditProgramSettings();
