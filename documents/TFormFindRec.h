// The dialog "Поиск записей" and FindRecords, which selects the objects at positions "С:" to "По:"
// (counted from 1 in stored order) of a table of the map window.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class MapWindowContext;

class TFormFindRec : public QDialog {
    Q_OBJECT
public:
    explicit TFormFindRec(const QStringList& Tables, QWidget* Parent = nullptr);

    QComboBox* ComboBoxTables = nullptr;
    QLineEdit* EditRecStart = nullptr;
    QLineEdit* EditRecEnd = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // An empty "С:" or "По:" becomes "0"; always true.
    bool ValidateInput();
    void BOkClick();
};

// "Выделить записи с..по" on map window M.
void FindRecords(MapWindowContext& M);
