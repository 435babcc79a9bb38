/*
 * Edits the units, displayed projection and rotation of one open map. The constructor builds the
 * controls and fills them from the map, and from then on the user's choices live only in the
 * widgets and in the dialog's own projection copy. EditMapSettings runs the dialog and calls
 * ApplySettings only after it was accepted, so cancelling leaves the map untouched. The map is
 * held by reference and must outlive the dialog.
 */
#include "app/dialogs/TFormMapSettings.h"

#include "core/gui/DialogControls.h"

#include "core/settings/MapGlobal.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/UnitCombos.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

} // namespace

TFormMapSettings::TFormMapSettings(engine::Map& Map_, bool Locked_, QWidget* Parent)
    : QDialog(Parent), Map(Map_), Locked(Locked_)
{
    setObjectName(QStringLiteral("FormMapSettings"));
    setWindowTitle(QStringLiteral("Настройка карты"));

    ComboBoxUnitCoords = listBox(this, "ComboBoxUnitCoords");
    ComboBoxUnitMap = listBox(this, "ComboBoxUnitMap");
    ComboBoxUnitArea = listBox(this, "ComboBoxUnitArea");
    EditProjInfo = new QLineEdit(this);
    EditProjInfo->setObjectName(QStringLiteral("EditProjInfo"));
    EditProjInfo->setReadOnly(true);
    BBrowseProj = new QPushButton(QStringLiteral("..."), this);
    BBrowseProj->setObjectName(QStringLiteral("BBrowseProj"));
    EditRotation = new QSpinBox(this);
    EditRotation->setObjectName(QStringLiteral("EditRotation"));
    EditRotation->setRange(-360, 360);

    auto* projRow = new QHBoxLayout;
    projRow->addWidget(EditProjInfo, 1);
    projRow->addWidget(BBrowseProj);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Координаты:"), ComboBoxUnitCoords);
    form->addRow(QStringLiteral("Расстояния:"), ComboBoxUnitMap);
    form->addRow(QStringLiteral("Площади:"), ComboBoxUnitArea);
    form->addRow(QStringLiteral("Проекция:"), projRow);
    form->addRow(QStringLiteral("Поворот, градусы:"), EditRotation);
    auto* buttons = okCancelRow(this, QStringLiteral("OK"), BOk, BCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);
    resize(480, sizeHint().height());

    // Stays -1 when reading the units throws, so the dialog still opens for such a map.
    int coordUnit = -1;
    try {
        coordUnit = Map.NumericCoordSys().Units();
    } catch (const std::exception&) {
        // A system without units selects none.
    }
    FillUnitCombo(0, ComboBoxUnitCoords, coordUnit);
    FillUnitCombo(1, ComboBoxUnitMap, Map.MapUnit());
    FillUnitCombo(2, ComboBoxUnitArea, Map.AreaUnit());
    // Fills Projection for the caption below and records whether a catalogue entry was found;
    // ApplySettings relies on that flag before it replaces the map's system.
    ProjectionKnown = FindProjectionOfCoordSys(Map.DisplayCoordSys(), Projection);
    showCaption();
    // The rounded value is kept as the reference for detecting an edit: a map turned by 12.4 shows
    // 12, and as long as the box still says 12 the map keeps 12.4.
    shownRotation_ = int(std::lround(Map.Rotation()));
    EditRotation->setValue(shownRotation_);
    EditProjInfo->setEnabled(!Locked);
    BBrowseProj->setEnabled(!Locked);
    EditRotation->setEnabled(!Locked);

    connect(BBrowseProj, &QPushButton::clicked, this, &TFormMapSettings::BBrowseProjClick);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormMapSettings::showCaption()
{
    QString caption;
    ProjectionCaption(Projection, false, caption);
    EditProjInfo->setText(caption);
}

void TFormMapSettings::BBrowseProjClick()
{
    // A cancelled picker leaves the caption and ProjectionKnown as they were.
    if (!PickProjection(Projection, true))
        return;
    ProjectionKnown = true;
    showCaption();
}

bool TFormMapSettings::ApplySettings()
{
    // The new system is built before the first setter runs, so a projection that cannot be built
    // returns false with the units unchanged too.
    engine::CoordSys display;
    const bool newProjection = !Locked && ProjectionKnown;
    if (newProjection && !ProjectionToCoordSys(Projection, display))
        return false;
    Map.SetMapUnit(ChosenUnitCode(1, ComboBoxUnitMap, Map.MapUnit()));
    Map.SetAreaUnit(ChosenUnitCode(2, ComboBoxUnitArea, Map.AreaUnit()));
    if (newProjection)
        Map.SetDisplayCoordSys(display);
    if (!Locked && EditRotation->value() != shownRotation_)
        Map.SetRotation(EditRotation->value());
    return true;
}

bool EditMapSettings(engine::Map& Map, bool Locked)
{
    TFormMapSettings form(Map, Locked, QApplication::activeWindow());
    if (engine::RunDialog(form) != QDialog::Accepted)
        return false;
    // Only exceptions are reported here; a plain false from ApplySettings has already shown its
    // error.
    try {
        return form.ApplySettings();
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Настройка карты, Применение параметров"),
                           QString::fromUtf8(e.what()));
    }
    return false;
}
