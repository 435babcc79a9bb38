// "Экспорт IN4": the output folder, the mode (only "Кратко (только координаты)" is offered), whether
// the files open after writing, what names them, and the descriptor table (ID, title, and the
// layer's field or a fixed text that gives each item). "Сохранить" needs an existing folder.
#pragma once

#include "exchange/in4/In4ExportOptions.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

// What the dialog edits.
struct TIn4ExportChoice {
    TIn4ExportOptions Options;
    QList<TIn4Descriptor> Descriptors;
};

class TFormCadExportIN4 : public QDialog {
    Q_OBJECT
public:
    // Fields: the exported layer's field names, offered in the third column.
    explicit TFormCadExportIN4(const QStringList& Fields, QWidget* Parent = nullptr);

    QLineEdit* EditFilePath = nullptr;
    QPushButton* BFilePath = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Полный (из кадастрового каталога)": never offered
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBoxOpenFileInNotepad = nullptr;
    QComboBox* ComboBoxFileNameAs = nullptr;
    QTableView* GridDescriptors = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void SetChoice(const TIn4ExportChoice& Choice);
    TIn4ExportChoice Choice() const;
    // The source cell of descriptor Row (from 0).
    void SetSource(int Row, const QString& Source);

    void BFilePathClick();
    void BOkClick();

private:
    QStandardItemModel* Model_ = nullptr;
};
