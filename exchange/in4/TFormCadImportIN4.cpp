#include "exchange/in4/TFormCadImportIN4.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/tables/ExchangeExtents.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


TFormCadImportIN4::TFormCadImportIN4(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadImportIN4"));
    setWindowTitle(QStringLiteral("Импорт IN4"));
    auto* layout = new QVBoxLayout(this);

    auto* in4 = new QGroupBox(QStringLiteral("Файлы IN4"));
    in4->setObjectName(QStringLiteral("GroupBoxIN4"));
    auto* in4Layout = new QGridLayout(in4);
    EditFileIN4 = lineEdit(this, "EditFileIN4");
    BFileIN4 = ImportBrowseButton("BFileIN4");
    in4Layout->addWidget(new QLabel(QStringLiteral("IN4:")), 0, 0);
    in4Layout->addWidget(EditFileIN4, 0, 1);
    in4Layout->addWidget(BFileIN4, 0, 2);
    CheckBoxDirSearch = checkBox(this, "CheckBoxDirSearch", "Все файлы в директории");
    CheckBoxDirReq = checkBox(this, "CheckBoxDirReq", "Искать и во вложенных папках");
    CheckBoxNoErr = checkBox(this, "CheckBoxNoErr", "Не показывать ошибки импорта");
    in4Layout->addWidget(CheckBoxDirSearch, 1, 1);
    in4Layout->addWidget(CheckBoxDirReq, 2, 1);
    in4Layout->addWidget(CheckBoxNoErr, 3, 1);
    layout->addWidget(in4);

    auto* mode = new QHBoxLayout;
    RadioButtonCatalog = ImportRadioButton("RadioButtonCatalog", "В кадастровый каталог");
    RadioButtonCatalog->setEnabled(false);
    RadioButtonBuild = ImportRadioButton("RadioButtonBuild", "Отстроить объекты");
    RadioButtonBuild->setChecked(true);
    mode->addWidget(RadioButtonCatalog);
    mode->addWidget(RadioButtonBuild);
    mode->addStretch();
    layout->addLayout(mode);

    GroupBoxDil = new QGroupBox(QStringLiteral("Таблица"));
    GroupBoxDil->setObjectName(QStringLiteral("GroupBoxDil"));
    auto* table = new QGridLayout(GroupBoxDil);
    EditFileTAB = lineEdit(this, "EditFileTAB");
    BFileTAB = ImportBrowseButton("BFileTAB");
    table->addWidget(new QLabel(QStringLiteral("Файл:")), 0, 0);
    table->addWidget(EditFileTAB, 0, 1, 1, 2);
    table->addWidget(BFileTAB, 0, 3);
    RadioButtonSave = ImportRadioButton("RadioButtonSave", "Создать таблицу");
    RadioButtonOpen = ImportRadioButton("RadioButtonOpen", "Добавить к существующей");
    table->addWidget(RadioButtonSave, 1, 1);
    table->addWidget(RadioButtonOpen, 1, 2);
    EditProj = lineEdit(this, "EditProj");
    EditProj->setReadOnly(true);
    BProj = ImportBrowseButton("BProj");
    BProjFromFile = ImportBrowseButton("BProjFromFile", QStringLiteral("Из файла"));
    table->addWidget(new QLabel(QStringLiteral("Проекция:")), 2, 0);
    table->addWidget(EditProj, 2, 1, 1, 2);
    table->addWidget(BProj, 2, 3);
    table->addWidget(BProjFromFile, 3, 3);
    auto* kinds = new QHBoxLayout;
    CheckBoxUseKv = checkBox(this, "CheckBoxUseKv", "Квартал");
    CheckBoxUseDil = checkBox(this, "CheckBoxUseDil", "Участок");
    CheckBoxUseUg = checkBox(this, "CheckBoxUseUg", "Угодья");
    CheckBoxUseSm = checkBox(this, "CheckBoxUseSm", "Смежников");
    for (QCheckBox* box : {CheckBoxUseKv, CheckBoxUseDil, CheckBoxUseUg, CheckBoxUseSm})
        kinds->addWidget(box);
    table->addLayout(kinds, 4, 1, 1, 3);
    layout->addWidget(GroupBoxDil);

    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(RadioButtonBuild, &QRadioButton::toggled, GroupBoxDil, &QWidget::setVisible);
    connect(BFileIN4, &QPushButton::clicked, this, [this] { BFileIN4Click(); });
    connect(BFileTAB, &QPushButton::clicked, this, [this] { BFileTABClick(); });
    connect(BProj, &QPushButton::clicked, this, [this] { BProjClick(); });
    connect(BProjFromFile, &QPushButton::clicked, this, [this] { BProjFromFileClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCadImportIN4::SetChoice(const TIn4ImportChoice& Choice)
{
    EditFileIN4->setText(Choice.Files);
    CheckBoxDirSearch->setChecked(Choice.AllFilesInFolder);
    CheckBoxDirReq->setChecked(Choice.IncludeSubfolders);
    CheckBoxNoErr->setChecked(Choice.NoErrorMessages);
    EditFileTAB->setText(Choice.Table);
    RadioButtonSave->setChecked(Choice.CreateTable);
    RadioButtonOpen->setChecked(!Choice.CreateTable);
    Projection_ = Choice.Projection;
    ShowImportProjection(controls(), Projection_);
    CheckBoxUseKv->setChecked(Choice.Quarters);
    CheckBoxUseDil->setChecked(Choice.Plots);
    CheckBoxUseUg->setChecked(Choice.LandUses);
    CheckBoxUseSm->setChecked(Choice.Adjoiners);
}

TIn4ImportChoice TFormCadImportIN4::Choice() const
{
    TIn4ImportChoice c;
    c.Files = EditFileIN4->text();
    c.AllFilesInFolder = CheckBoxDirSearch->isChecked();
    c.IncludeSubfolders = CheckBoxDirReq->isChecked();
    c.NoErrorMessages = CheckBoxNoErr->isChecked();
    c.Table = EditFileTAB->text();
    c.CreateTable = RadioButtonSave->isChecked();
    c.Projection = Projection_;
    c.Quarters = CheckBoxUseKv->isChecked();
    c.Plots = CheckBoxUseDil->isChecked();
    c.LandUses = CheckBoxUseUg->isChecked();
    c.Adjoiners = CheckBoxUseSm->isChecked();
    return c;
}

TExchangeImportControls TFormCadImportIN4::controls() const
{
    return {const_cast<TFormCadImportIN4*>(this), EditFileIN4, EditFileTAB, RadioButtonSave, EditProj};
}

void TFormCadImportIN4::BFileIN4Click()
{
    BrowseImportFiles(controls(), QStringLiteral("Открыть файл in4"), "OpenDialogIN4",
                      QStringLiteral("in4|*.in4|Все файлы|*.*"));
}

void TFormCadImportIN4::BFileTABClick()
{
    BrowseImportTable(controls());
}

void TFormCadImportIN4::BProjClick()
{
    PickImportProjection(controls(), Projection_);
}

void TFormCadImportIN4::BProjFromFileClick()
{
    ImportProjectionFromFile(controls(), Projection_);
}

void TFormCadImportIN4::BOkClick()
{
    if (CheckImportInput(controls()))
        accept();
}
