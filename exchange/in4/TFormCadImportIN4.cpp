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

namespace {

void Refuse(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

QString MissingFileText(const QString& Path)
{
    return QStringLiteral("Файл не существует:\r\"%1\".").arg(Path);
}

QPushButton* browseButton(const char* Name, const QString& Caption = QStringLiteral("..."))
{
    auto* b = new QPushButton(Caption);
    b->setObjectName(QString::fromLatin1(Name));
    return b;
}

QRadioButton* radioButton(const char* Name, const char* Caption)
{
    auto* r = new QRadioButton(QString::fromUtf8(Caption));
    r->setObjectName(QString::fromLatin1(Name));
    return r;
}

// A file dialog of the program's own kind (the same under every desktop), starting at Path.
void prepareFileDialog(QFileDialog& Dialog, const char* Name, const QString& Filter, const QString& Path)
{
    Dialog.setObjectName(QString::fromLatin1(Name));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setNameFilters(FileDialogNameFilters(Filter));
    if (Path.isEmpty())
        return;
    const QFileInfo at(Path);
    if (at.dir().exists())
        Dialog.setDirectory(at.absolutePath());
    Dialog.selectFile(at.fileName());
}

} // namespace

QStringList In4FileList(const QString& Files)
{
    QStringList list;
    for (const QString& f : Files.split(QLatin1Char(';')))
        if (!f.trimmed().isEmpty())
            list << f.trimmed();
    return list;
}

TFormCadImportIN4::TFormCadImportIN4(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadImportIN4"));
    setWindowTitle(QStringLiteral("Импорт IN4"));
    auto* layout = new QVBoxLayout(this);

    auto* in4 = new QGroupBox(QStringLiteral("Файлы IN4"));
    in4->setObjectName(QStringLiteral("GroupBoxIN4"));
    auto* in4Layout = new QGridLayout(in4);
    EditFileIN4 = lineEdit(this, "EditFileIN4");
    BFileIN4 = browseButton("BFileIN4");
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
    RadioButtonCatalog = radioButton("RadioButtonCatalog", "В кадастровый каталог");
    RadioButtonCatalog->setEnabled(false);
    RadioButtonBuild = radioButton("RadioButtonBuild", "Отстроить объекты");
    RadioButtonBuild->setChecked(true);
    mode->addWidget(RadioButtonCatalog);
    mode->addWidget(RadioButtonBuild);
    mode->addStretch();
    layout->addLayout(mode);

    GroupBoxDil = new QGroupBox(QStringLiteral("Таблица"));
    GroupBoxDil->setObjectName(QStringLiteral("GroupBoxDil"));
    auto* table = new QGridLayout(GroupBoxDil);
    EditFileTAB = lineEdit(this, "EditFileTAB");
    BFileTAB = browseButton("BFileTAB");
    table->addWidget(new QLabel(QStringLiteral("Файл:")), 0, 0);
    table->addWidget(EditFileTAB, 0, 1, 1, 2);
    table->addWidget(BFileTAB, 0, 3);
    RadioButtonSave = radioButton("RadioButtonSave", "Создать таблицу");
    RadioButtonOpen = radioButton("RadioButtonOpen", "Добавить к существующей");
    table->addWidget(RadioButtonSave, 1, 1);
    table->addWidget(RadioButtonOpen, 1, 2);
    EditProj = lineEdit(this, "EditProj");
    EditProj->setReadOnly(true);
    BProj = browseButton("BProj");
    BProjFromFile = browseButton("BProjFromFile", QStringLiteral("Из файла"));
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
    showProjection();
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

void TFormCadImportIN4::showProjection()
{
    QString caption;
    ProjectionCaption(Projection_, false, caption);
    EditProj->setText(caption);
}

void TFormCadImportIN4::BFileIN4Click()
{
    QFileDialog dialog(this, QStringLiteral("Открыть файл in4"));
    prepareFileDialog(dialog, "OpenDialogIN4", QStringLiteral("in4|*.in4|Все файлы|*.*"),
                      In4FileList(EditFileIN4->text()).value(0));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QStringList chosen = dialog.selectedFiles();
    EditFileIN4->setText(chosen.join(QLatin1Char(';')));
    const QFileInfo first(chosen.first());
    EditFileTAB->setText(first.dir().filePath(first.completeBaseName() + QStringLiteral(".tab")));
}

void TFormCadImportIN4::BFileTABClick()
{
    const bool create = RadioButtonSave->isChecked();
    QFileDialog dialog(this, create ? QStringLiteral("Сохранить файл Mapinfo Table")
                                    : QStringLiteral("Открыть файл Mapinfo Table"));
    prepareFileDialog(dialog, create ? "SaveDialogTAB" : "OpenDialogTAB",
                      QStringLiteral("Mapinfo table|*.tab"), EditFileTAB->text());
    if (create) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("tab"));
        // "Сохранить" asks itself before it replaces a table.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    EditFileTAB->setText(dialog.selectedFiles().first());
}

void TFormCadImportIN4::BProjClick()
{
    if (PickProjection(Projection_, false))
        showProjection();
}

void TFormCadImportIN4::BProjFromFileClick()
{
    const QStringList files = In4FileList(EditFileIN4->text());
    if (files.isEmpty()) {
        ShowWarning(QStringLiteral("Файл не выбран."));
        return;
    }
    mxProjection plan;
    PlanCoordSysOfExchangeFile(files.first(), plan.Params);
    ParseProjectionParams(plan.Params, plan.CoordSys);
    Projection_ = plan;
    showProjection();
}

void TFormCadImportIN4::BOkClick()
{
    const QStringList files = In4FileList(EditFileIN4->text());
    if (files.isEmpty()) {
        Refuse(EditFileIN4, QStringLiteral("Файл не указан."));
        return;
    }
    for (const QString& f : files)
        if (!FileExistsQuiet(f)) {
            Refuse(EditFileIN4, MissingFileText(f));
            return;
        }
    const QString table = EditFileTAB->text().trimmed();
    if (RadioButtonSave->isChecked()) {
        if (table.isEmpty()) {
            Refuse(EditFileTAB, QStringLiteral("Файл не указан."));
            return;
        }
        if (FileExistsQuiet(table) &&
            AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table),
                            mbOKCancel) != mrOk) {
            EditFileTAB->setFocus();
            return;
        }
    } else if (!FileExistsQuiet(table)) {
        Refuse(EditFileTAB, MissingFileText(table));
        return;
    }
    accept();
}
