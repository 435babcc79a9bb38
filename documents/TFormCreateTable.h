// "Создать таблицу": the choice between a new table with one text field in the default projection
// and a copy of the fields and coordinate system of a table of the target map window.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QRadioButton;

class TFormCreateTable : public QDialog {
    Q_OBJECT
public:
    explicit TFormCreateTable(QWidget* Parent = nullptr);

    // BOk is enabled with RadioButton1, or with RadioButton2 and a table chosen; the list only
    // while RadioButton2 is checked.
    void UpdateControls();
    void BOkClick();
    void BProjClick();

    QRadioButton* RadioButton1 = nullptr;
    QPushButton* BProj = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QListWidget* ListBoxFiles = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
