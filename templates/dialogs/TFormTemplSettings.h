// "Настройка свойств шаблона": a template's description, the language of amounts in words, the page
// size with the standard sizes A0-A6 and the orientation, the margins, the printed footer and the
// protection against editing. The engine fills it and applies it (TTemplate::EditSettings); the
// protection buttons ask for the template password ("Авторизация доступа", change allowed).
//
// Decisions:
// - The number fields keep digits only; an empty one is 0. "Ок" refuses a page width or height below
//   MinPageMm, or margins that leave nothing to print on, with "Недопустимые размеры страницы.".
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFormTemplSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinPageMm = 10;

    explicit TFormTemplSettings(QWidget* Parent);

    // The standard sizes in their order: "A4 - 210 x 297".
    static QStringList StandardSizes();

    QLineEdit* EDesc = nullptr;
    QComboBox* cbLang = nullptr;
    QComboBox* cbStandartPages = nullptr;
    QComboBox* cbPageOrient = nullptr;
    QLineEdit* EPageWidth = nullptr;
    QLineEdit* EPageHeight = nullptr;
    QLineEdit* EMarginLeft = nullptr;
    QLineEdit* EMarginTop = nullptr;
    QLineEdit* EMarginRight = nullptr;
    QLineEdit* EMarginBottom = nullptr;
    QCheckBox* CBShowCopyrights = nullptr;
    QPushButton* BProtectionSet = nullptr;
    QPushButton* BProtectionRemove = nullptr;
    QGroupBox* GroupThems = nullptr;
    QListWidget* clThems = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

    // A number field as a whole number (0 when empty or not a number).
    static int FieldValue(const QLineEdit* Edit);
    // The size and orientation shown for the width and height fields (on showing).
    void ShowPageSize();
    void cbPageOrientChange();
    void cbStandartPagesChange();
    void BProtectionSetClick();
    void BProtectionRemoveClick();
    void BSaveClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QList<QLineEdit*> numberFields() const;
    // The protection switched when the password is given.
    void switchProtection(bool On);
    bool updating_ = false;
};
