// "Перерасчет координат": the movement (shift, rotation, fit by point pairs), whether its points
// are clicked on the map or typed here, the 22 coordinates with their clipboard buttons, and the
// quick flag.
//
// Decisions:
// - "По трем точкам" has no map mode: it sets "Задать вручную" and locks it.
// - "Ок" puts "0" into every empty coordinate; a coordinate that is still no number (a lone "-")
//   is refused with the balloon "Значение должно быть вещественным числом.".
#pragma once

#include "construction/RecalcTransform.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFormGeoBuildRecalc : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildRecalc(QWidget* Parent = nullptr);

    QComboBox* ComboBoxAction = nullptr;
    QComboBox* ComboBoxSet = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BSet1ToClipbrd = nullptr;
    QPushButton* BSet1FromClipbrd = nullptr;
    QPushButton* BSet2ToClipbrd = nullptr;
    QPushButton* BSet2FromClipbrd = nullptr;
    QPushButton* BSet3ToClipbrd = nullptr;
    QPushButton* BSet3FromClipbrd = nullptr;
    QCheckBox* CheckBoxQuick = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    bool FLoading = false;

    // The coordinate edit of a slot (TRecalcCoord order: EditDistPt1X .. EditBy32Pt3Y).
    QLineEdit* CoordEdit(int Slot) const { return Edits_[Slot]; }
    // Fills the edits from Coords and reads them back (false when one is no number).
    void SetCoords(const double* Coords);
    bool ReadCoords(double* Coords) const;

    void ComboBoxSetChange();
    void BOkClick();
    // Group 0 shift, 1 rotation, 2 fit: its points to, or from, the clipboard.
    void SetToClipboard(int Group);
    void SetFromClipboard(int Group);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QLineEdit* addEdit(QGroupBox* Box, int Slot, const QString& Name, int Left, int Top);
    QLineEdit* Edits_[rcCount] = {};
};
