// "Импорт IN4": which IN4 files to read (a list, or every file of the first one's folder, its
// subfolders too), whether errors are shown, the exchange import table (made anew in a projection,
// or an existing one added to) and the kinds of blocks that become objects. "Сохранить" checks the
// files and asks before an existing table is replaced.
#pragma once

#include "core/coords/Projections.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the dialog edits.
struct TIn4ImportChoice {
    QString Files; // ";"-separated
    bool AllFilesInFolder = false;
    bool IncludeSubfolders = false;
    bool NoErrorMessages = false;
    QString Table;
    bool CreateTable = true;
    mxProjection Projection;
    bool Quarters = false;
    bool Plots = true;
    bool LandUses = false;
    bool Adjoiners = false;
};

// The listed files of a ";"-separated list (blank entries left out).
QStringList In4FileList(const QString& Files);

class TFormCadImportIN4 : public QDialog {
    Q_OBJECT
public:
    explicit TFormCadImportIN4(QWidget* Parent = nullptr);

    QLineEdit* EditFileIN4 = nullptr;
    QPushButton* BFileIN4 = nullptr;
    QCheckBox* CheckBoxDirSearch = nullptr;
    QCheckBox* CheckBoxDirReq = nullptr;
    QCheckBox* CheckBoxNoErr = nullptr;
    // "В кадастровый каталог" (never available) and "Отстроить объекты".
    QRadioButton* RadioButtonCatalog = nullptr;
    QRadioButton* RadioButtonBuild = nullptr;
    QGroupBox* GroupBoxDil = nullptr;
    QLineEdit* EditFileTAB = nullptr;
    QPushButton* BFileTAB = nullptr;
    QRadioButton* RadioButtonSave = nullptr;
    QRadioButton* RadioButtonOpen = nullptr;
    QLineEdit* EditProj = nullptr;
    QPushButton* BProj = nullptr;
    QPushButton* BProjFromFile = nullptr;
    QCheckBox* CheckBoxUseKv = nullptr;
    QCheckBox* CheckBoxUseDil = nullptr;
    QCheckBox* CheckBoxUseUg = nullptr;
    QCheckBox* CheckBoxUseSm = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void SetChoice(const TIn4ImportChoice& Choice);
    TIn4ImportChoice Choice() const;

    void BFileIN4Click();
    void BFileTABClick();
    void BProjClick();
    void BProjFromFileClick();
    void BOkClick();

private:
    void showProjection();

    mxProjection Projection_;
};
