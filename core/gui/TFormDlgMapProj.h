// The projection picker "Выбор проекции": a group of the projection catalogue, a projection of it
// and, for projections with bounds (the plan systems), the four bounds of the plan; it can also make
// the typed bounds the program's default plan bounds. One instance is kept hidden between uses and
// refilled whenever the catalogue is loaded again; PickProjection shows it.
//
// Decisions:
// - A bound is a whole number: digits with an optional leading "-", read with "." whatever the
//   locale; a text that does not fit a 64-bit integer is refused like any other non-number ("Введите
//   число."), and a new default plan bound must fit the settings' integer as well.
// - The picker shows itself through the engine's dialog runner (engine/view/EngineDialog.h), centred
//   on the window that was active when it was asked for.
#pragma once

#include "core/coords/Projections.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TFormDlgMapProj : public QDialog {
    Q_OBJECT
public:
    explicit TFormDlgMapProj(QWidget* Parent = nullptr);

    // The group list filled with the catalogue's group names in order, nothing chosen.
    void FillGroups();
    // The projection list cleared and, when a group is chosen, filled with its projections' names.
    void FillProjections();
    // The bounds edits filled and enabled for the chosen projection (see the source for the rule).
    void UpdateBounds();
    // Chooses P's catalogue entry (the first with P's parameter text) with P's bounds, or the
    // default plan bounds when P has none; nothing is chosen when P is not in the catalogue.
    void ShowProjection(const mxProjection& P);
    // P := the chosen entry, with the four edited bounds when the entry has bounds.
    void ReadSelection(mxProjection& P) const;
    // The chosen catalogue entry; nullptr when none.
    const mxProjection* ChosenEntry() const;
    // Refills the groups when the catalogue's groups are not those shown (it was loaded again).
    void FollowCatalogue();

    void ComboBoxCoordSysChange();
    void ListBoxProjClick();
    void EditMinXChange(QLineEdit* Edit);
    void BSaveClick();
    void BSetDefaultClick();
    void BCancelClick();

    // The four bounds texts XMin, YMin, XMax, YMax as last typed or shown for a projection.
    QString BoundsTexts[4];
    // The window the picker centres on when it shows.
    QPointer<QWidget> CentreOn;

    QComboBox* ComboBoxCoordSys = nullptr;
    QListWidget* ListBoxProj = nullptr;
    QGroupBox* GroupBoxBounds = nullptr;
    QLabel* LabelMinX = nullptr;
    QLabel* LabelMinY = nullptr;
    QLabel* LabelMaxX = nullptr;
    QLabel* LabelMaxY = nullptr;
    QLineEdit* EditMinX = nullptr;
    QLineEdit* EditMinY = nullptr;
    QLineEdit* EditMaxX = nullptr;
    QLineEdit* EditMaxY = nullptr;
    QToolButton* BSetDefault = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QLineEdit* edit(int Index) const;
    QLabel* label(int Index) const;
    // The first bounds edit that does not hold a bound (balloon shown at it); false when all do.
    bool refuseBadBound(bool DefaultBounds);
    void putBoundsTexts(const QString (&Texts)[4]);

    bool updating_ = false;
};

// A bound typed as a whole number (digits, an optional leading "-") that fits a 64-bit integer, and
// the settings' integer as well when AsDefault (a default plan bound).
bool BoundFromText(const QString& Text, bool AsDefault, qint64& Value);

// The one picker of the run, made at the first call (and again after FreeFormDlgMapProj).
TFormDlgMapProj* FormDlgMapProj();
// Frees the picker (the map engine's end does it).
void FreeFormDlgMapProj();

// Shows the picker for P, with the bounds group hidden when HideBounds. On OK P becomes the choice
// and the result is true; a cancelled picker ("Отменить", Esc, the close button) leaves P unchanged.
bool PickProjection(mxProjection& P, bool HideBounds);
