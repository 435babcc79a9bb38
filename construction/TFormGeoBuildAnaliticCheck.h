// The options dialog of the polygon check ("Анализ объектов"): which analyses run, the style of
// their marks and the layer that receives them. "Пустоты" is shown and never enabled.
#pragma once

#include "engine/Style.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFormGeoBuildAnaliticCheck : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildAnaliticCheck(QWidget* Parent = nullptr);

    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBoxSelf = nullptr;
    QToolButton* BSelfPickStyleSymbol = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckBoxCross = nullptr;
    QToolButton* BCrossPickStyleRegion = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CheckBoxEmpty = nullptr;
    QToolButton* BEmptyPickStyleRegion = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditEmptySq = nullptr;
    QComboBox* ComboBoxEmptySqUnit = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    engine::Style FSelfStyle;
    engine::Style FOverlapStyle;
    engine::Style FVoidStyle;
    // Set by the caller while it fills the fields.
    bool FLoading = false;

    // Buttons enabled as their boxes are checked; the three samples drawn.
    void RefreshControls();
    // The checks of "Ок" in order; false after the balloon at the refused control.
    bool ValidateInput();

    void BOkClick();
    void BSelfPickStyleSymbolClick();
    void BCrossPickStyleRegionClick();
    void BEmptyPickStyleRegionClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void drawSample(QToolButton* Button, const engine::Style& Style, bool Symbol);
};
