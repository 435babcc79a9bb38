// The map settings dialog "Настройка карты" of one map window: its distance and area units, the
// projection it is shown in and its rotation. Nothing of it is stored in the settings file.
//
// Decisions:
// - Locked (the map shows a raster) leaves the projection and the rotation of the map as they are,
//   so a raster map turned by a fraction of a degree keeps its exact turn.
// - The rotation box shows whole degrees: the map's rotation changes only when the box was changed.
// - A map whose projection is not in the catalogue keeps its projection unless another one is chosen.
#pragma once

#include "core/coords/Projections.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace engine {
class Map;
}

class TFormMapSettings : public QDialog {
    Q_OBJECT
public:
    TFormMapSettings(engine::Map& Map, bool Locked, QWidget* Parent = nullptr);

    // The units, projection and rotation into the map; false when the projection cannot be built
    // (its error is shown).
    bool ApplySettings();
    void BBrowseProjClick();

    engine::Map& Map;
    bool Locked;
    mxProjection Projection;
    // The projection is a catalogue entry (found for the map or chosen in the picker).
    bool ProjectionKnown = false;

    QComboBox* ComboBoxUnitCoords = nullptr;
    QComboBox* ComboBoxUnitMap = nullptr;
    QComboBox* ComboBoxUnitArea = nullptr;
    QLineEdit* EditProjInfo = nullptr;
    QPushButton* BBrowseProj = nullptr;
    QSpinBox* EditRotation = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

private:
    void showCaption();
    int shownRotation_ = 0;
};

// Shows the map settings dialog for Map; Locked disables the projection and the rotation. True
// when the settings were applied.
bool EditMapSettings(engine::Map& Map, bool Locked);
