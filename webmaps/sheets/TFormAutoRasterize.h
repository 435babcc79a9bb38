// "Пакетная привязка планшетов": the folder of sheet images, the grid layer and its field of sheet
// numbers, a common image size and the outline's start node of a batch registration.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormAutoRasterize : public QDialog {
    Q_OBJECT
public:
    explicit TFormAutoRasterize(QWidget* Parent = nullptr);

    QLineEdit* EditDirName = nullptr;
    QPushButton* BBrowse = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QComboBox* ComboBoxField = nullptr;
    QCheckBox* CheckBoxUseWH = nullptr;
    QLineEdit* EditWidth = nullptr;
    QLineEdit* EditHeight = nullptr;
    QLineEdit* EditNode = nullptr;
    QLabel* Picture = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The tables offered, each with its field names.
    void SetTables(const QStringList& Names, const QList<QStringList>& FieldLists);
    // Every control checked in turn; the first failure gets a balloon and focus.
    bool ValidateInput();
    void BOkClick();
    void BBrowseClick();
    void ComboBoxTablesChange();

private:
    QList<QStringList> FFieldLists;
};
