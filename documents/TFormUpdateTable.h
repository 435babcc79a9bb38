// The dialog "Обновить колонку таблицы" and UpdateColumn, which fills one field of a table of the
// map window from the chosen function (ColumnUpdate.h does the work).
#pragma once

#include "documents/ColumnUpdate.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MapWindowContext;

class TFormUpdateTable : public QDialog {
    Q_OBJECT
public:
    // Tables: the tables offered in both table lists; FieldLists: the field names of each.
    TFormUpdateTable(const QStringList& Tables, const QList<QStringList>& FieldLists,
                     QWidget* Parent = nullptr);

    QComboBox* ComboBoxTables = nullptr;
    QComboBox* ComboBoxFields = nullptr;
    QComboBox* ComboBoxCondition = nullptr;
    QComboBox* ComboBoxTablesFrom = nullptr;
    QComboBox* ComboBoxFieldsFrom = nullptr;
    QComboBox* ComboBoxConditionRound = nullptr;
    QLineEdit* EditValue = nullptr;
    QCheckBox* CheckBoxOnlySelected = nullptr;
    QCheckBox* CheckBoxAddValue = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QLabel* LabelTablesFrom = nullptr;
    QLabel* LabelFieldsFrom = nullptr;
    QLabel* LabelConditionRound = nullptr;
    QLabel* LabelValue = nullptr;
    // One list of field names per entry of the table lists.
    QList<QStringList> FFieldLists;

    // The controls the chosen function needs are shown, the others hidden.
    void UpdateVisibility();
    // False, with the warning balloon at the control, when something the function needs is missing.
    bool ValidateInput();
    void BOkClick();

    // Puts the last settings in place / takes the dialog's values.
    void Preset(const TColumnUpdate& Update);
    TColumnUpdate Values() const;

private:
    void fillFields(QComboBox* Tables, QComboBox* Fields);
    bool fail(QWidget* Control, const QString& Text);
};

// "Обновить колонку" on map window M.
void UpdateColumn(MapWindowContext& M);

// The last settings of the run as a request / the request stored as the last settings.
TColumnUpdate LastColumnUpdate();
void StoreColumnUpdate(const TColumnUpdate& Update);
