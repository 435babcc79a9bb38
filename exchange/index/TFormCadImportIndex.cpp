/*
 * Collects the source files, the target table and two file-name options for the index map import.
 * The caller sets the start values, runs the dialog and reads the choice back from the controls. A
 * table name without a folder belongs beside the first source file, so the save dialog and the
 * final check both resolve the name through IndexMapTablePath with the current file list.
 */
#include "exchange/index/TFormCadImportIndex.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormDialog.h"
#include "engine/view/EngineDialog.h"
#include "exchange/import/ExchangeImportDialog.h"
#include "exchange/index/IndexTableMaking.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormCadImportIndex::TFormCadImportIndex(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadImportIndex"));
    setWindowTitle(QStringLiteral("Импорт IN4 как инд.кад.карту"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    EditFileIN4 = lineEdit(this, "EditFileIN4");
    // Has no parent yet: the dialog takes ownership when the grid is added to the main layout.
    BFileIN4 = Named(new QPushButton(QStringLiteral("...")), "BFileIN4");
    EditFileTAB = lineEdit(this, "EditFileTAB");
    BFileTAB = Named(new QPushButton(QStringLiteral("...")), "BFileTAB");
    grid->addWidget(new QLabel(QStringLiteral("Из обменных файлов:")), 0, 0);
    grid->addWidget(EditFileIN4, 0, 1);
    grid->addWidget(BFileIN4, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("В карту:")), 1, 0);
    grid->addWidget(EditFileTAB, 1, 1);
    grid->addWidget(BFileTAB, 1, 2);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Имя файла содержит:")));
    // These two boxes are independent, unlike radio buttons: both may be on, and both flags are
    // passed on as they stand.
    CheckBoxUseFNAs1 = checkBox(this, "CheckBoxUseFNAs1", "коатуу|зона|квартал");
    CheckBoxUseFNAs2 = checkBox(this, "CheckBoxUseFNAs2", "зона|квартал");
    layout->addWidget(CheckBoxUseFNAs1);
    layout->addWidget(CheckBoxUseFNAs2);
    layout->addWidget(
        new QLabel(QStringLiteral("выставляется в случае отсутствия этих данных в обменном файле")));
    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    // The dialog is held at the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BFileIN4, &QPushButton::clicked, this, [this] { BFileIN4Click(); });
    connect(BFileTAB, &QPushButton::clicked, this, [this] { BFileTABClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCadImportIndex::SetChoice(const TIndexMapChoice& Choice)
{
    EditFileIN4->setText(Choice.Files);
    EditFileTAB->setText(Choice.Table);
    CheckBoxUseFNAs1->setChecked(Choice.Codes.FromNameFull);
    CheckBoxUseFNAs2->setChecked(Choice.Codes.FromNameShort);
}

TIndexMapChoice TFormCadImportIndex::Choice() const
{
    TIndexMapChoice c;
    c.Files = EditFileIN4->text();
    // The table text is trimmed but not resolved, so a bare name stays bare in the result and the
    // caller must turn it into a path with the file list.
    c.Table = EditFileTAB->text().trimmed();
    c.Codes.FromNameFull = CheckBoxUseFNAs1->isChecked();
    c.Codes.FromNameShort = CheckBoxUseFNAs2->isChecked();
    return c;
}

void TFormCadImportIndex::BFileIN4Click()
{
    QFileDialog dialog(this, QStringLiteral("Открыть файл in4"));
    // value(0) gives an empty string when no file is entered yet, where indexing an empty list
    // would be invalid.
    PrepareImportFileDialog(dialog, "OpenDialogIN4", QStringLiteral("in4|*.in4|Все файлы|*.*"),
                            In4FileList(EditFileIN4->text()).value(0));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Several files may be picked, and they replace the earlier entry as one line, such as
    // "D:/in/a.in4;D:/in/b.in4". In4FileList takes this text apart again.
    EditFileIN4->setText(dialog.selectedFiles().join(QLatin1Char(';')));
}

void TFormCadImportIndex::BFileTABClick()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить файл Mapinfo Table"));
    // A bare table name is shown in the folder of the first source file, the place where it would
    // be made.
    PrepareImportFileDialog(dialog, "SaveDialogTAB", QStringLiteral("Mapinfo table|*.tab"),
                            IndexMapTablePath(EditFileTAB->text(), In4FileList(EditFileIN4->text())));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    // "Сохранить" asks itself before it replaces a table.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The field now holds a full path, so a later change of the source files no longer moves the
    // table.
    EditFileTAB->setText(dialog.selectedFiles().first());
}

void TFormCadImportIndex::BOkClick()
{
    // The files are checked first because the folder of a bare table name comes from the first of
    // them.
    if (!CheckImportFiles(EditFileIN4))
        return;
    const QStringList files = In4FileList(EditFileIN4->text());
    const QString table = IndexMapTablePath(EditFileTAB->text(), files);
    // Only an empty or blank name gives an empty path. A name without a folder is accepted here,
    // since the source files supply one.
    if (table.isEmpty()) {
        RefuseImportInput(EditFileTAB, QStringLiteral("Файл не указан."));
        return;
    }
    // The question names the resolved path, so the user sees which file would be replaced. Any
    // answer but OK returns to the table field with the dialog still open.
    if (FileExistsQuiet(table) &&
        AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table),
                        mbOKCancel) != mrOk) {
        EditFileTAB->setFocus();
        return;
    }
    accept();
}
