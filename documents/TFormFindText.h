// The text search dialog "Поиск" of the table window: what to find, in which table and field,
// whole word and case. "Найти" accepts only with a table and a field chosen.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFormFindText : public QDialog {
    Q_OBJECT
public:
    // Tables: the tables offered (the table window's layer alone); Fields: the field names, after
    // which "(все)" stands first. The last search settings are put in place.
    TFormFindText(const QStringList& Tables, const QStringList& Fields, QWidget* Parent = nullptr);

    QLineEdit* EditWhat = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QComboBox* ComboBoxFields = nullptr;
    QCheckBox* CheckBoxHoleWord = nullptr;
    QCheckBox* CheckBoxCaseSensitive = nullptr;

    // "Найти": the warnings "Таблица не указана." / "Поле не указано." keep the dialog open.
    void BOkClick();
    // The dialog's values into the last search settings.
    void StoreSettings() const;
};
