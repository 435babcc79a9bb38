// "Настройки кадастровых утилит": every default of the cadastral tools on six pages ("Нумерация",
// "Смежники", "Ограничения", "Экспорт IN4", "Утилиты", "Разное"). The dialog works on copies: styles
// are cloned into the form and the live settings change only when the user saves; then the whole
// settings file is written (SaveMapSettings).
//
// Decisions:
// - A failure to write the settings file is shown ("Операция: Сохранение настроек" and the reason);
//   the values saved stay in force for the run, and the file, replaced in one write, is never left
//   half-written.
// - A number the edit cannot hold as a number (a lone "-" or ".") is refused with the balloon of the
//   check it fails, at its edit; the dialog stays open.
// - Numbers accept "," as the decimal separator.
// - The zone kind OTHER has no row here: its style and width are left as they are.
#pragma once

#include "core/settings/MapGlobal.h"
#include "engine/Style.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The zone kinds with a row on "Ограничения": LEP ... KUL.
inline constexpr int CadSettingsZoneRows = okKUL + 1;

class TFormCadSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormCadSettings(QWidget* Parent = nullptr);

    // Pages in their order: 0 "Нумерация", 1 "Смежники", 2 "Ограничения", 3 "Экспорт IN4",
    // 4 "Утилиты", 5 "Разное".
    QTabWidget* PageControl = nullptr;

    // "Нумерация"
    QPushButton* BNumericFontStyle = nullptr;
    QLineEdit* EditNumericLengthToLetter = nullptr;
    // "Смежники"
    QLineEdit* EditAdjoinBorderHeight = nullptr;
    QComboBox* ComboBoxAdjoinBorderType = nullptr;
    QPushButton* BAdjoinStyleRegion = nullptr;
    QPushButton* BAdjoinStyleLine = nullptr;
    QPushButton* BAdjoinStyleText = nullptr;
    QCheckBox* CheckBoxAdjoinBorderUseDirection = nullptr;
    QLabel* LabelDirectionLength = nullptr;
    QLineEdit* EditAdjoinBorderDirectionLength = nullptr;
    QLabel* LabelDirectionLengthUnit = nullptr;
    QLabel* LabelDirectionType = nullptr;
    QComboBox* ComboBoxAdjoinBorderDirectionType = nullptr;
    QCheckBox* CheckBoxAdjoinBorderWriteName = nullptr;
    // "Ограничения", one row per kind LEP ... KUL
    std::array<QPushButton*, CadSettingsZoneRows> BZoneRegion{};
    std::array<QPushButton*, CadSettingsZoneRows> BZoneLine{};
    std::array<QLineEdit*, CadSettingsZoneRows> EditZoneHeight{};
    // "Экспорт IN4"
    QLineEdit* EditExportOrganizacia = nullptr;
    QComboBox* ComboBoxExportPrecision = nullptr;
    QPushButton* BIn4Fields = nullptr; // "Настройки блоков полей IN4"
    // "Утилиты"
    QPushButton* BNodeStyle = nullptr;
    QPushButton* BGetLenStyle = nullptr;
    QLineEdit* EditGetLenDist = nullptr;
    QLineEdit* EditGetLenStrAfter = nullptr;
    QComboBox* ComboBoxGetLenDigital = nullptr;
    QComboBox* ComboBoxGetLenRelative = nullptr;
    QPushButton* BGetSqStyle = nullptr;
    QLineEdit* EditGetSqStrBefore = nullptr;
    QLineEdit* EditGetSqStrAfter = nullptr;
    QComboBox* ComboBoxGetSqDigital = nullptr;
    QPushButton* BExtractUgodieStyle = nullptr;
    // "Разное"
    QCheckBox* CheckBoxCorrectUgodieGeometry = nullptr;
    QCheckBox* CheckBoxWarnOnNoRoundPts = nullptr;
    QCheckBox* CheckBoxFindDublicates = nullptr;
    QLineEdit* EditFindDublicatesRadius = nullptr;
    QCheckBox* CheckBoxCorrectFontSize = nullptr;
    QCheckBox* CheckBoxHideDBAtStart = nullptr;
    QCheckBox* CheckBoxNoSaveWork = nullptr;

    QPushButton* BOk = nullptr;     // "Сохранить"
    QPushButton* BCancel = nullptr; // "Отменить"

    // The form's private copies of the styles.
    engine::Style FNumericFontStyle;
    engine::Style FAdjoinBorderStyle;
    std::array<engine::Style, CadSettingsZoneRows> FZoneStyles;
    engine::Style FNodeStyle;
    engine::Style FGetLenStyle;
    engine::Style FGetSqStyle;
    engine::Style FExtractUgodieStyle;

    // Copies every setting into its control and the styles into the private copies.
    void LoadSettings();
    // "Сохранить": the checks in their order; at the first failure its page is shown, its control
    // focused and a balloon "Предупреждение" shown at it, and the result is false.
    bool Validate();
    // Copies every value back into the live settings (styles as clones); call after Validate.
    void SaveSettings() const;
    // The leader controls enabled only while "Использовать вынос направления" is checked.
    void UpdateDirectionControls();
    // The picker of a style button on its private copy; a confirmed pick draws the glyph again.
    void PickStyle(QPushButton* Button);
    // "Настройки блоков полей IN4": the field table loaded, shown and, on "Сохранить", saved.
    void BIn4FieldsClick();
    // The glyphs of the 26 style buttons.
    int StyleButtonCount() const { return int(styleButtons_.size()); }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    enum class SampleKind { Region, Line, Text, Symbol };
    struct StyleButton {
        QPushButton* Button;
        engine::Style* Style;
        SampleKind Kind;
    };
    QPushButton* styleButton(const char* Name, engine::Style* Style, SampleKind Kind);
    void drawGlyph(const StyleButton& B);
    void drawGlyphs();
    bool refuse(int Page, QWidget* Control, const QString& Text);

    std::vector<StyleButton> styleButtons_;
};

// "Кадастровые настройки": shows the dialog; on "Сохранить" the settings take its values and the
// settings file is written. False when the dialog was cancelled.
bool EditCadastreSettings(QWidget* Parent = nullptr);
