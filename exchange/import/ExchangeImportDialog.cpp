#include "exchange/import/ExchangeImportDialog.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/tables/ExchangeExtents.h"
#include "engine/view/EngineDialog.h"

#include <QFileDialog>
#include <QFileInfo>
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
    for (const QString& f : Files.split(QLatin1Char(';')))
        if (!f.trimmed().isEmpty())
            list << f.trimmed();
    return list;
}

QPushButton* ImportBrowseButton(const char* Name, const QString& Caption)
{
    auto* b = new QPushButton(Caption);
    b->setObjectName(QString::fromLatin1(Name));
    return b;
}

QRadioButton* ImportRadioButton(const char* Name, const char* Caption)
{
    auto* r = new QRadioButton(QString::fromUtf8(Caption));
    r->setObjectName(QString::fromLatin1(Name));
    return r;
}

void RefuseImportInput(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

void PrepareImportFileDialog(QFileDialog& Dialog, const char* Name, const QString& Filter, const QString& Path)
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

void BrowseImportFiles(const TExchangeImportControls& Controls, const QString& Title, const char* DialogName,
                       const QString& Filter, const QString& DefaultSuffix)
{
    QFileDialog dialog(Controls.Dialog, Title);
    PrepareImportFileDialog(dialog, DialogName, Filter, In4FileList(Controls.Files->text()).value(0));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(DefaultSuffix);
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QStringList chosen = dialog.selectedFiles();
    Controls.Files->setText(chosen.join(QLatin1Char(';')));
    const QFileInfo first(chosen.first());
    Controls.Table->setText(first.dir().filePath(first.completeBaseName() + QStringLiteral(".tab")));
}

void BrowseImportTable(const TExchangeImportControls& Controls)
{
    const bool create = !Controls.CreateTable || Controls.CreateTable->isChecked();
    QFileDialog dialog(Controls.Dialog, create ? QStringLiteral("Сохранить файл Mapinfo Table")
                                               : QStringLiteral("Открыть файл Mapinfo Table"));
    PrepareImportFileDialog(dialog, create ? "SaveDialogTAB" : "OpenDialogTAB",
                            QStringLiteral("Mapinfo table|*.tab"), Controls.Table->text());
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
    Controls.Table->setText(dialog.selectedFiles().first());
}

void ShowImportProjection(const TExchangeImportControls& Controls, const mxProjection& Projection)
{
    QString caption;
    ProjectionCaption(Projection, false, caption);
    Controls.ProjectionText->setText(caption);
}

bool PickImportProjection(const TExchangeImportControls& Controls, mxProjection& Projection)
{
    if (!PickProjection(Projection, false))
        return false;
    ShowImportProjection(Controls, Projection);
    return true;
}

void ImportProjectionFromFile(const TExchangeImportControls& Controls, mxProjection& Projection)
{
    const QStringList files = In4FileList(Controls.Files->text());
    if (files.isEmpty()) {
        ShowWarning(QStringLiteral("Файл не выбран."));
        return;
    }
    mxProjection plan;
    PlanCoordSysOfExchangeFile(files.first(), plan.Params);
    ParseProjectionParams(plan.Params, plan.CoordSys);
    Projection = plan;
    ShowImportProjection(Controls, Projection);
}

bool CheckImportInput(const TExchangeImportControls& Controls)
{
    const QStringList files = In4FileList(Controls.Files->text());
    if (files.isEmpty()) {
        RefuseImportInput(Controls.Files, QStringLiteral("Файл не указан."));
        return false;
    }
    for (const QString& f : files)
        if (!FileExistsQuiet(f)) {
            RefuseImportInput(Controls.Files, MissingFileText(f));
            return false;
        }
    const QString table = Controls.Table->text().trimmed();
    if (!Controls.CreateTable || Controls.CreateTable->isChecked()) {
        if (table.isEmpty()) {
            RefuseImportInput(Controls.Table, QStringLiteral("Файл не указан."));
            return false;
        }
        if (FileExistsQuiet(table) &&
            AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table),
                            mbOKCancel) != mrOk) {
            Controls.Table->setFocus();
            return false;
        }
    } else if (!FileExistsQuiet(table)) {
        RefuseImportInput(Controls.Table, MissingFileText(table));
        return false;
    }
    return true;
}
