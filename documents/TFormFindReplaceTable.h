// The dialog "Поиск и замена" and FindAndReplace, which finds the objects of a table of the map
// window whose values match a text and selects them, replaces the matching text, or deletes a run of
// characters from every value of a field. The match rule is engine::TextSearch's.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MapWindowContext;

class TFormFindReplaceTable : public QDialog {
    Q_OBJECT
public:
    // Per table: its field names and whether it is read-only.
    TFormFindReplaceTable(const QStringList& Tables, const QList<QStringList>& FieldLists,
                          const QList<bool>& ReadOnlyTables, QWidget* Parent = nullptr);

    QLineEdit* EditWhat = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QComboBox* ComboBoxFields = nullptr;
    QCheckBox* CheckBoxHoleWord = nullptr;
    QCheckBox* CheckBoxCaseSensitive = nullptr;
    QCheckBox* CheckBoxReplase = nullptr;
    QLineEdit* EditReplaceTo = nullptr;
    QCheckBox* CheckBoxDelete = nullptr;
    QLineEdit* EditDeleteStart = nullptr;
    QLineEdit* EditDeleteLen = nullptr;
    QLabel* LabelReadonly = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    // Per entry of ComboBoxTables: the field list ("(все)" first when the table has fields) and the
    // read-only flag.
    QList<QStringList> FFieldLists;
    QList<bool> FReadOnlyTables;

    // Enables the controls of the chosen mode and names the OK button after it.
    void UpdateControls();
    // False, with a warning, without a table or a field.
    bool ValidateInput();
    void BOkClick();

private:
    void tableChosen();
};

// "Поиск и замена в таблицах" (and the map window's "Поиск объекта на карте") on map window M.
void FindAndReplace(MapWindowContext& M);
