// The dialog "Заливка точечными объектами" with its presets, and FillWithSymbols, which fills every
// selected region with a grid of point symbols spaced in millimetres on the plan at a chosen scale
// and adds them to a chosen table of the map window.
//
// Decisions:
// - A step that is not a number above 0 is refused at its edit ("Введите число.").
// - The presets go back to topofill.dat when the dialog closes after a change, OK or Cancel; a
//   failed write is shown, the presets of the run are kept.
// - The view, the map unit and the numeric coordinate system are as before on every way out.
#pragma once

#include "engine/Style.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class MapWindowContext;
struct TTopoFillPreset;

class TFormTopoFillBySymbols : public QDialog {
    Q_OBJECT
public:
    // Tables: the target list; Presets: the preset lines with " ** " between the fields.
    TFormTopoFillBySymbols(const QStringList& Tables, const QStringList& Presets, QWidget* Parent = nullptr);

    QPushButton* BPickStylePoint = nullptr;
    QComboBox* ComboBoxZoom = nullptr;
    QLineEdit* EditX = nullptr;
    QLineEdit* EditY = nullptr;
    QCheckBox* CheckBoxInCross = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QListWidget* ListBoxTopo = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BClear = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    engine::Style FStyle;
    QImage FSample;
    bool FChanged = false;

    // The dialog's settings as a preset (name as given).
    TTopoFillPreset Settings(const QString& Name) const;
    // Fills the dialog from a preset (an unknown scale selects nothing).
    void ShowPreset(const TTopoFillPreset& Preset);
    void UpdateControls();
    bool Validate();
    void BOkClick();
    void ListBoxTopoClick();
    void BSaveClick();
    void BClearClick();
    // Writes the presets back when the list changed (DocumentParams.TopoFillPresets and topofill.dat).
    void FormClose();
    // The list's lines with " ** " between the fields.
    QStringList PresetLines() const;

private:
    void pickStyle();
};

// "Заливка точечными объектами" on map window M.
void FillWithSymbols(MapWindowContext& M);
