#include "exchange/xml/TFormCadImportXML.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString DataHint = QStringLiteral("Получить данные с объекта");

QPushButton* button(const char* Name, const QString& Caption, const QString& Hint)
{
    auto* b = new QPushButton(Caption);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(Hint);
    return b;
}

} // namespace

TFormCadImportXML::TFormCadImportXML(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadImportXML"));
    setWindowTitle(QStringLiteral("Импорт XML"));
    auto* layout = new QVBoxLayout(this);

    auto* files = new QGridLayout;
    EditFileXML = lineEdit(this, "EditFileXML");
    BOpenXML = button("BOpenXML", QStringLiteral("..."), DataHint);
    files->addWidget(new QLabel(QStringLiteral("XML:")), 0, 0);
    files->addWidget(EditFileXML, 0, 1);
    files->addWidget(BOpenXML, 0, 2);
    CheckBoxDirSearch = checkBox(this, "CheckBoxDirSearch", "Все файлы в директории");
    CheckBoxDirReq = checkBox(this, "CheckBoxDirReq", "Искать и во вложенных папках");
    CheckBoxNoErr = checkBox(this, "CheckBoxNoErr", "Не показывать ошибки импорта");
    files->addWidget(CheckBoxDirSearch, 1, 1);
    files->addWidget(CheckBoxDirReq, 2, 1);
    files->addWidget(CheckBoxNoErr, 3, 1);
    layout->addLayout(files);

    auto* table = new QGridLayout;
    EditFileTAB = lineEdit(this, "EditFileTAB");
    BBrowseTAB = button("BBrowseTAB", QStringLiteral("..."), DataHint);
    table->addWidget(new QLabel(QStringLiteral("Файл:")), 0, 0);
    table->addWidget(EditFileTAB, 0, 1, 1, 2);
    table->addWidget(BBrowseTAB, 0, 3);
    RadioButtonSave = ImportRadioButton("RadioButtonSave", "Создать таблицу");
    RadioButtonOpen = ImportRadioButton("RadioButtonOpen", "Открыть файл и добавить");
    table->addWidget(RadioButtonSave, 1, 1);
    table->addWidget(RadioButtonOpen, 1, 2);
    EditProj = lineEdit(this, "EditProj");
    EditProj->setReadOnly(true);
    EditProj->setMaxLength(100);
    BBrowseProj = button("BBrowseProj", QStringLiteral("..."), DataHint);
    BFromFileProj = button("BFromFileProj", QStringLiteral("Из файла"),
                           QStringLiteral("Определить проекцию из файла. Гарантирует точность до 4х знаков. "
                                          "По первому файлу"));
    table->addWidget(new QLabel(QStringLiteral("Проекция:")), 2, 0);
    table->addWidget(EditProj, 2, 1, 1, 2);
    table->addWidget(BBrowseProj, 2, 3);
    table->addWidget(BFromFileProj, 3, 3);
    table->addWidget(new QLabel(QStringLiteral("Импортировать:")), 4, 0);
    auto* kinds = new QHBoxLayout;
    CheckBoxUseKv = checkBox(this, "CheckBoxUseKv", "Зона");
    CheckBoxUseDil = checkBox(this, "CheckBoxUseDil", "Участок");
    CheckBoxUseUg = checkBox(this, "CheckBoxUseUg", "Угодья");
    CheckBoxUseObm = checkBox(this, "CheckBoxUseObm", "Ограничения");
    CheckBoxUseSm = checkBox(this, "CheckBoxUseSm", "Смежников");
    for (QCheckBox* box : {CheckBoxUseKv, CheckBoxUseDil, CheckBoxUseUg, CheckBoxUseObm, CheckBoxUseSm})
        kinds->addWidget(box);
    table->addLayout(kinds, 4, 1, 1, 3);
    layout->addLayout(table);

    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BOpenXML, &QPushButton::clicked, this, [this] { BOpenXMLClick(); });
    connect(BBrowseTAB, &QPushButton::clicked, this, [this] { BBrowseTABClick(); });
    connect(BBrowseProj, &QPushButton::clicked, this, [this] { BBrowseProjClick(); });
    connect(BFromFileProj, &QPushButton::clicked, this, [this] { BFromFileProjClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCadImportXML::SetChoice(const TXmlImportChoice& Choice)
{
    EditFileXML->setText(Choice.Files);
    CheckBoxDirSearch->setChecked(Choice.AllFilesInFolder);
    CheckBoxDirReq->setChecked(Choice.IncludeSubfolders);
    CheckBoxNoErr->setChecked(Choice.NoErrorMessages);
    EditFileTAB->setText(Choice.Table);
    RadioButtonSave->setChecked(Choice.CreateTable);
    RadioButtonOpen->setChecked(!Choice.CreateTable);
    Projection_ = Choice.Projection;
    ShowImportProjection(controls(), Projection_);
    CheckBoxUseKv->setChecked(Choice.Zones);
    CheckBoxUseDil->setChecked(Choice.Plots);
    CheckBoxUseUg->setChecked(Choice.LandUses);
    CheckBoxUseObm->setChecked(Choice.Restrictions);
    CheckBoxUseSm->setChecked(Choice.Adjoiners);
}

TXmlImportChoice TFormCadImportXML::Choice() const
{
    TXmlImportChoice c;
    c.Files = EditFileXML->text();
    c.AllFilesInFolder = CheckBoxDirSearch->isChecked();
    c.IncludeSubfolders = CheckBoxDirReq->isChecked();
    c.NoErrorMessages = CheckBoxNoErr->isChecked();
    c.Table = EditFileTAB->text();
    c.CreateTable = RadioButtonSave->isChecked();
    c.Projection = Projection_;
    c.Zones = CheckBoxUseKv->isChecked();
    c.Plots = CheckBoxUseDil->isChecked();
    c.LandUses = CheckBoxUseUg->isChecked();
    c.Restrictions = CheckBoxUseObm->isChecked();
    c.Adjoiners = CheckBoxUseSm->isChecked();
    return c;
}

TExchangeImportControls TFormCadImportXML::controls() const
{
    return {const_cast<TFormCadImportXML*>(this), EditFileXML, EditFileTAB, RadioButtonSave, EditProj};
}

void TFormCadImportXML::BOpenXMLClick()
{
    BrowseImportFiles(controls(), QStringLiteral("Открыть файл in4"), "OpenDialogXML",
                      QStringLiteral("xml|*.xml|Все файлы|*.*"), QStringLiteral("xml"));
}

void TFormCadImportXML::BBrowseTABClick()
{
    BrowseImportTable(controls());
}

void TFormCadImportXML::BBrowseProjClick()
{
    PickImportProjection(controls(), Projection_);
}

void TFormCadImportXML::BFromFileProjClick()
{
    ImportProjectionFromFile(controls(), Projection_);
}

bool TFormCadImportXML::CheckInput()
{
    return CheckImportInput(controls());
}

void TFormCadImportXML::BOkClick()
{
    if (CheckInput())
        accept();
}
