// "Импорт IN4 как инд.кад.карту": the IN4 files, the table of the map, and whether the file names
// hold the codes ("коатуу|зона|квартал", "зона|квартал"). "Сохранить" checks the files and asks
// before an existing table is replaced.
#pragma once

#include "exchange/index/In4IndexMapRun.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

struct TIndexMapChoice {
    QString Files; // ";"-separated
    QString Table;
    TIndexMapCodeSource Codes;
};

class TFormCadImportIndex : public QDialog {
    Q_OBJECT
public:
    explicit TFormCadImportIndex(QWidget* Parent = nullptr);

    QLineEdit* EditFileIN4 = nullptr;
    QPushButton* BFileIN4 = nullptr;
    QLineEdit* EditFileTAB = nullptr;
    QPushButton* BFileTAB = nullptr;
    QCheckBox* CheckBoxUseFNAs1 = nullptr;
    QCheckBox* CheckBoxUseFNAs2 = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void SetChoice(const TIndexMapChoice& Choice);
    TIndexMapChoice Choice() const;

    void BFileIN4Click();
    void BFileTABClick();
    void BOkClick();
};
