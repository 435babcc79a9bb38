// "Импорт XML": which cadastral exchange XML files to read (a list, or every ".xml" file of the
// first one's folder, its subfolders too), whether errors are shown, the exchange import table (made
// anew in a projection, or an existing one added to) and the kinds of objects made. "Сохранить"
// checks the files and asks before an existing table is replaced.
#pragma once

#include "exchange/import/ExchangeImportDialog.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormCadImportXML : public TExchangeImportDialog {
    Q_OBJECT
public:
    explicit TFormCadImportXML(QWidget* Parent = nullptr);

    QLineEdit* EditFileXML = nullptr;
    QPushButton* BOpenXML = nullptr;
    QPushButton* BBrowseTAB = nullptr;
    QPushButton* BBrowseProj = nullptr;
    QPushButton* BFromFileProj = nullptr;
    QCheckBox* CheckBoxUseKv = nullptr;
    QCheckBox* CheckBoxUseDil = nullptr;
    QCheckBox* CheckBoxUseUg = nullptr;
    QCheckBox* CheckBoxUseObm = nullptr;
    QCheckBox* CheckBoxUseSm = nullptr;

    void BOpenXMLClick();
};
