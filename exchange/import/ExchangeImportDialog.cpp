/*
 * Moves an import choice through the dialog: SetChoice fills the controls, the user edits them,
 * and Choice reads them back, while the projection lives in Projection_ because its edit shows
 * only a caption. A derived dialog has to create the controls and call connectButtons first, since
 * SetChoice, Choice and the checks use Files_ and the boxes without a null test. BOkClick accepts
 * only after CheckInput passes. The free functions work on any edit or file dialog and need no
 * instance of the class.
 */
#include "exchange/import/ExchangeImportDialog.h"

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
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString MissingFileText(const QString& Path)
{
    return QStringLiteral("Файл не существует:\r\"%1\".").arg(Path);
}

} // namespace

QStringList In4FileList(const QString& Files)
{
    QStringList list;
    // "a.in4; ;b.in4 " gives "a.in4" and "b.in4". Text made only of semicolons and blanks gives an
    // empty list, which CheckImportFiles treats as no file named.
    for (const QString& f : Files.split(QLatin1Char(';')))
        if (!f.trimmed().isEmpty())
            list << f.trimmed();
    return list;
}

void RefuseImportInput(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

void PrepareImportFileDialog(QFileDialog& Dialog, const char* Name, const QString& Filter,
                             const QString& Path)
{
    Dialog.setObjectName(QString::fromLatin1(Name));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setNameFilters(FileDialogNameFilters(Filter));
    if (Path.isEmpty())
        return;
    const QFileInfo at(Path);
    // When the folder is gone the dialog keeps its own starting folder, but the file name is still
    // proposed below.
    if (at.dir().exists())
        Dialog.setDirectory(at.absolutePath());
    Dialog.selectFile(at.fileName());
}

bool CheckImportFiles(QLineEdit* Files)
{
    const QStringList files = In4FileList(Files->text());
    if (files.isEmpty()) {
        RefuseImportInput(Files, QStringLiteral("Файл не указан."));
        return false;
    }
    // Stops at the first missing file, so one balloon is shown at a time, even when several files
    // are absent.
    for (const QString& f : files)
        if (!FileExistsQuiet(f)) {
            RefuseImportInput(Files, MissingFileText(f));
            return false;
        }
    return true;
}

TExchangeImportDialog::TExchangeImportDialog(QWidget* Parent) : QDialog(Parent)
{
}

void TExchangeImportDialog::addFileOptions(QGridLayout* Grid)
{
    CheckBoxDirSearch = checkBox(this, "CheckBoxDirSearch", "Все файлы в директории");
    CheckBoxDirReq = checkBox(this, "CheckBoxDirReq", "Искать и во вложенных папках");
    CheckBoxNoErr = checkBox(this, "CheckBoxNoErr", "Не показывать ошибки импорта");
    Grid->addWidget(CheckBoxDirSearch, 1, 1);
    Grid->addWidget(CheckBoxDirReq, 2, 1);
    Grid->addWidget(CheckBoxNoErr, 3, 1);
}

void TExchangeImportDialog::makeTableControls(const char* OpenCaption)
{
    EditFileTAB = lineEdit(this, "EditFileTAB");
    RadioButtonSave = Named(new QRadioButton(QStringLiteral("Создать таблицу")), "RadioButtonSave");
    RadioButtonOpen = Named(new QRadioButton(QString::fromUtf8(OpenCaption)), "RadioButtonOpen");
    EditProj = lineEdit(this, "EditProj");
    EditProj->setReadOnly(true);
}

// BOk and BCancel are connected here but not created, so they must exist before this call.
void TExchangeImportDialog::connectButtons(QLineEdit* Files, QPushButton* BrowseTable,
                                           QPushButton* Projection, QPushButton* ProjectionFromFile)
{
    Files_ = Files;
    connect(BrowseTable, &QPushButton::clicked, this, [this] { browseTable(); });
    connect(Projection, &QPushButton::clicked, this, [this] { pickProjection(); });
    connect(ProjectionFromFile, &QPushButton::clicked, this, [this] { projectionFromFile(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TExchangeImportDialog::SetChoice(const TExchangeImportChoice& Choice)
{
    // Keeps the whole choice, including the kinds that have no box here, so that Choice can hand
    // them back.
    Shown_ = Choice;
    Files_->setText(Choice.Files);
    CheckBoxDirSearch->setChecked(Choice.AllFilesInFolder);
    CheckBoxDirReq->setChecked(Choice.IncludeSubfolders);
    CheckBoxNoErr->setChecked(Choice.NoErrorMessages);
    EditFileTAB->setText(Choice.Table);
    // Both calls are needed: an exclusive radio button that is checked ignores setChecked(false),
    // so the mode changes only through the call that checks the other button.
    RadioButtonSave->setChecked(Choice.CreateTable);
    RadioButtonOpen->setChecked(!Choice.CreateTable);
    Projection_ = Choice.Projection;
    showProjection();
    // Each pair holds a box and a pointer to a bool member of the kinds, so a dialog offers
    // another kind by adding a pair, without changes here or in Choice.
    for (const auto& [box, kind] : KindBoxes_)
        box->setChecked(Choice.Kinds.*kind);
}

TExchangeImportChoice TExchangeImportDialog::Choice() const
{
    // Starts from the shown choice rather than an empty one, then overwrites what has a control.
    // The texts are returned untrimmed, so users of Table and Files trim them.
    TExchangeImportChoice c = Shown_;
    c.Files = Files_->text();
    c.AllFilesInFolder = CheckBoxDirSearch->isChecked();
    c.IncludeSubfolders = CheckBoxDirReq->isChecked();
    c.NoErrorMessages = CheckBoxNoErr->isChecked();
    c.Table = EditFileTAB->text();
    c.CreateTable = RadioButtonSave->isChecked();
    c.Projection = Projection_;
    for (const auto& [box, kind] : KindBoxes_)
        c.Kinds.*kind = box->isChecked();
    return c;
}

void TExchangeImportDialog::browseFiles(const QString& Title, const char* DialogName, const QString& Filter,
                                        const QString& DefaultSuffix)
{
    QFileDialog dialog(this, Title);
    // value(0) gives an empty string for an empty list, and PrepareImportFileDialog then leaves
    // the starting folder and file alone.
    PrepareImportFileDialog(dialog, DialogName, Filter, In4FileList(Files_->text()).value(0));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(DefaultSuffix);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QStringList chosen = dialog.selectedFiles();
    Files_->setText(chosen.join(QLatin1Char(';')));
    const QFileInfo first(chosen.first());
    // completeBaseName drops only the last suffix: "plan.v2.in4" proposes "plan.v2.tab" in the
    // same folder. A table name entered earlier is replaced each time files are chosen.
    EditFileTAB->setText(first.dir().filePath(first.completeBaseName() + QStringLiteral(".tab")));
}

void TExchangeImportDialog::browseTable()
{
    // The mode is read once, so the title, the object name and the accept mode of the dialog agree
    // with each other.
    const bool create = RadioButtonSave->isChecked();
    QFileDialog dialog(this, create ? QStringLiteral("Сохранить файл Mapinfo Table")
                                    : QStringLiteral("Открыть файл Mapinfo Table"));
    PrepareImportFileDialog(dialog, create ? "SaveDialogTAB" : "OpenDialogTAB",
                            QStringLiteral("Mapinfo table|*.tab"), EditFileTAB->text());
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    if (create) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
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

void TExchangeImportDialog::showProjection()
{
    QString caption;
    // The caption is derived from Projection_ and never parsed back, so each change of Projection_
    // has to be followed by this method.
    ProjectionCaption(Projection_, false, caption);
    EditProj->setText(caption);
}

void TExchangeImportDialog::pickProjection()
{
    if (PickProjection(Projection_, false))
        showProjection();
}

void TExchangeImportDialog::projectionFromFile()
{
    const QStringList files = In4FileList(Files_->text());
    if (files.isEmpty()) {
        ShowWarning(QStringLiteral("Файл не выбран."));
        return;
    }
    // Built in a local first: the parameters come from the file, then ParseProjectionParams
    // derives CoordSys from them. Assigning the whole plan replaces both parts of Projection_
    // together, leaving none of the earlier projection behind.
    mxProjection plan;
    PlanCoordSysOfExchangeFile(files.first(), plan.Params);
    ParseProjectionParams(plan.Params, plan.CoordSys);
    Projection_ = plan;
    showProjection();
}

// The files are checked before the table, so with both wrong only the files edit is reported.
// Nothing is written or deleted here; agreeing to replace a table merely lets the dialog close.
bool TExchangeImportDialog::CheckInput()
{
    if (!CheckImportFiles(Files_))
        return false;
    const QString table = EditFileTAB->text().trimmed();
    if (RadioButtonSave->isChecked()) {
        if (table.isEmpty()) {
            RefuseImportInput(EditFileTAB, QStringLiteral("Файл не указан."));
            return false;
        }
        // The question is asked only when the file exists, as && stops at the first false operand.
        // Anything but OK keeps the dialog open.
        if (FileExistsQuiet(table) &&
            AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table),
                            mbOKCancel) != mrOk) {
            // Focus alone, without a balloon, since the user has just answered a question about
            // this file.
            EditFileTAB->setFocus();
            return false;
        }
    } else if (!FileExistsQuiet(table)) {
        RefuseImportInput(EditFileTAB, MissingFileText(table));
        return false;
    }
    return true;
}

void TExchangeImportDialog::BOkClick()
{
    // On a refusal the dialog stays open with its edits intact, so the user can correct them and
    // try again.
    if (CheckInput())
        accept();
}
