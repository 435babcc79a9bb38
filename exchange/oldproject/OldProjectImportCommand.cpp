/*
 * Asks for a workspace file, runs the import on the window's layers and shows the report when it
 * has text. The import puts its questions through two callbacks: one locates missing tables, the
 * other is the table choice dialog defined here.
 */
#include "exchange/oldproject/OldProjectImportCommand.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgEditFile.h"
#include "documents/WorkspaceWindow.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/import/ExchangeImportDialog.h"
#include "exchange/oldproject/OldProjectImport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <memory>

bool ChooseOldProjectTables(const QStringList& Aliases, QString& Strip, QString& Distance)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Выбрать таблицу с ..."));
    // The keys B0 and B1 tie each field to its list here and to GetFieldText below, so they must
    // be changed together.
    d.AddField(dfCombo, QStringLiteral("Границами смежников"), QStringLiteral("B0"), Strip, true, true, 200);
    d.AddComboItems(QStringLiteral("B0"), Aliases);
    d.AddField(dfCombo, QStringLiteral("Расстояний"), QStringLiteral("B1"), Distance, true, true, 200);
    d.AddComboItems(QStringLiteral("B1"), Aliases);
    d.AlignFields();
    // On cancel neither field is read back; the caller has to go by the false result.
    if (d.ShowModal() != mrOk)
        return false;
    d.GetFieldText(QStringLiteral("B0"), Strip);
    d.GetFieldText(QStringLiteral("B1"), Distance);
    return true;
}

void ImportOldWorkspace(MapWindowContext& Window)
{
    QString file;
    {
        QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Открыть рабочий набор Mapinfo"));
        PrepareImportFileDialog(dialog, "OpenDialogOldWorkspace",
                                QStringLiteral("Рабочий набор Mapinfo (*.wor)|*.wor"),
                                ExchangeParams.LastOldWorkspaceFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        file = dialog.selectedFiles().first();
    }
    // Stored before the import starts, so the choice is remembered even when the run fails or
    // throws.
    ExchangeParams.LastOldWorkspaceFile = file;

    // The locate form is made at the first missing table and asks in the workspace's folder.
    std::unique_ptr<TMissingFileQuestion> locate;
    const QString folder = QFileInfo(file).absolutePath();
    TOldImportQuestions questions;
    // The callback captures locate and folder by reference; both live until this function returns,
    // so it may be called only while ImportOldProject runs.
    questions.Missing = [&](const QString& Missing, QString& Found) {
        if (!locate)
            locate = NewLocateFileQuestion(folder);
        // One form serves the whole run, which is why its skip-all answer also covers later
        // tables: they get mrIgnore without a question.
        if (locate->SkipAll())
            return int(mrIgnore);
        return locate->Ask(Missing, Found);
    };
    questions.ChooseTables = &ChooseOldProjectTables;
    const QString report = ImportOldProject(Window, file, questions, &Window);
    if (!report.isEmpty())
        ShowTextViewer(QStringLiteral("Результат импортирования"), report, false);
}
