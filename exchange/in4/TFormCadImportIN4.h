// "Импорт IN4": which IN4 files to read (a list, or every file of the first one's folder, its
// subfolders too), whether errors are shown, the exchange import table (made anew in a projection,
// or an existing one added to) and the kinds of blocks that become objects. "Сохранить" checks the
// files and asks before an existing table is replaced.
#pragma once

#include "exchange/import/ExchangeImportDialog.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormCadImportIN4 : public TExchangeImportDialog {
    Q_OBJECT
public:
    explicit TFormCadImportIN4(QWidget* Parent = nullptr);

    QLineEdit* EditFileIN4 = nullptr;
    QPushButton* BFileIN4 = nullptr;
    // "В кадастровый каталог" (never available) and "Отстроить объекты".
    QRadioButton* RadioButtonCatalog = nullptr;
    QRadioButton* RadioButtonBuild = nullptr;
    QGroupBox* GroupBoxDil = nullptr;
    QPushButton* BFileTAB = nullptr;
    QPushButton* BProj = nullptr;
    QPushButton* BProjFromFile = nullptr;
    QCheckBox* CheckBoxUseKv = nullptr;
    QCheckBox* CheckBoxUseDil = nullptr;
    QCheckBox* CheckBoxUseUg = nullptr;
    QCheckBox* CheckBoxUseSm = nullptr;

    void BFileIN4Click();
};
