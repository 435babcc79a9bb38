// The frame of the construction parameter dialogs: a fixed window 272 pixels wide with the icon,
// the group box of input rows, "Ок" and "Отменить", the loading flag that keeps the length filters
// idle while the caller fills the fields, and "Ок" closing only after the dialog's own check.
//
// Decisions:
// - A length field's text that is no number (a lone "-", "12,5" in an unfiltered field) is refused
//   at "Ок" with the balloon that refuses a wrong value of that field.
// - Empty length fields become "0" before the check runs.
#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TGeoBuildDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    // Set by the caller while it fills the fields.
    bool FLoading = false;

    // Sets every empty length field to "0", runs the check and closes with OK when it passes.
    void BOkClick();

    // An angle in decimal degrees shown in, and read from, three spin edits.
    static void SetAngle(QSpinBox* Grad, QSpinBox* Min, QSpinBox* Sec, double Degrees);
    static double Angle(const QSpinBox* Grad, const QSpinBox* Min, const QSpinBox* Sec);
    // A length in its shortest decimal form, and read back; a text that is no number gives false.
    static void SetLength(QLineEdit* Edit, double Value);
    static bool ReadLength(const QLineEdit* Edit, double& Value);

protected:
    // Height is the client height; GroupTop and GroupHeight place the group box; ButtonTop the
    // buttons' row.
    TGeoBuildDialog(QWidget* Parent, const char* Name, const QString& Caption, int Height, int GroupTop,
                    int GroupHeight, int ButtonTop);

    // The dialog's check of its values; false after a refusal.
    virtual bool CheckValues() = 0;

    // Row Row (0 or 1) of the group box: its caption, a length edit (filtered to a decimal number
    // with 15 and 4 digits unless Filtered is false), a unit label, three angle spin edits.
    QLabel* AddRowLabel(int Row, const QString& Caption, const char* Name);
    QLineEdit* AddLengthEdit(int Row, const char* Name, bool Filtered);
    QLabel* AddUnitLabel(int Row, const char* Name);
    void AddAngleEdits(int Row, QSpinBox*& Grad, QSpinBox*& Min, QSpinBox*& Sec, const char* GradName,
                       const char* MinName, const char* SecName);
    // ComboBoxSet above the group box: "Показать на карте" (0) or "Задать вручную" (1); the group
    // box shows only for the second.
    QComboBox* AddModeCombo();

    void showEvent(QShowEvent* Event) override;

    // The warning balloon "Предупреждение" below Control; the focus moves to it when Focus is set.
    static void Refuse(QWidget* Control, const QString& Text, bool Focus = true);

private:
    void showGroupForMode();

    QList<QLineEdit*> LengthEdits_;
    QComboBox* ModeCombo_ = nullptr;
};
