// "Задать масштаб": the window's map width, the map units per centimetre of window width and the
// map centre, with the width and the scale kept in step through the window's paper width.
// Decisions:
// - The caller fills the edits inside BeginFill/EndFill (no filtering, no linking meanwhile) and
//   after OK reads the size and the centre; the scale edit is only a second way to type the size.
// - Size and scale are written with 8 decimals when one sets the other; a text that is not a
//   number empties the other edit.
// - OK (mrYes) only when the size and the scale are above 0; empty centre edits become "0".
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormZoomTo : public QDialog {
    Q_OBJECT
public:
    explicit TFormZoomTo(QWidget* Parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* EditWnd = nullptr;
    QLineEdit* EditZoom = nullptr;
    QLineEdit* EditCenterX = nullptr;
    QLineEdit* EditCenterY = nullptr;
    QLabel* LabelWndUnit = nullptr;
    QLabel* LabelZoomUnit = nullptr;
    QLabel* LabelCenterXUnit = nullptr;
    QLabel* LabelCenterYUnit = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Brackets the caller's filling of the edits: no filtering and no linking in between.
    void BeginFill() { FUpdating = true; }
    void EndFill() { FUpdating = false; }
    // The window's width in centimetres that links size and scale.
    void SetPaperWidth(double PaperWidth) { FPaperWidth = PaperWidth; }
    double PaperWidth() const { return FPaperWidth; }

    // The checks of OK: false (with a balloon at the edit concerned, which gets the focus) when
    // the size or the scale is not above 0; empty edits are filled with "0" on the way.
    bool ValidateValues();

    void BOkClick();
    void BCancelClick();
    void reject() override;

private:
    void EditChanged(QLineEdit* Edit);
    // Writes Value into Edit with 8 decimals, or empties it when Valid is false.
    void setLinked(QLineEdit* Edit, bool Valid, double Value);
    bool checkPositive(QLineEdit* Edit);

    double FPaperWidth = 0;
    bool FUpdating = false;
};
