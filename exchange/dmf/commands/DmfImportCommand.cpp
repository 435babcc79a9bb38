/*
 * Leads the user through a DMF import: choosing the file, deciding about an existing catalogue
 * folder, loading, confirming the projection and then the run that fills Files. Each of these
 * steps can end the import with false. LastDmfFile and DmfCatalogueDir are set as soon as a file
 * is chosen, so they keep the new values even when a later step is cancelled.
 */
#include "exchange/dmf/commands/DmfImportCommand.h"

#include "app/mainwindow/MainActionStates.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/dmf/catalogue/DmfImport.h"
#include "exchange/dmf/commands/DmfCatalogueFolder.h"
#include "exchange/dmf/commands/DmfFileDialog.h"
#include "exchange/dmf/commands/DmfMainFeedback.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString chooseDmfFile()
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("OpenDialogDmf"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(DmfFileFilter());
    if (!LastDmfFile.isEmpty())
        dialog.selectFile(LastDmfFile);
    return RunDmfFileDialog(dialog, QStringLiteral("dmf"));
}

} // namespace

bool ImportDmf(MainWindowContext& Main, QStringList& Files)
{
    const QString file = chooseDmfFile();
    if (file.isEmpty())
        return false;
    LastDmfFile = file;
    const QString folder = DmfCatalogueFolderOf(file);
    DmfCatalogueDir = folder;
    // Stays false when the folder does not exist yet. For an existing folder Yes passes true to
    // Run, No passes false and Cancel ends the import.
    bool clear = false;
    if (QFileInfo(folder).isDir()) {
        const int answer =
            AskConfirmation(QStringLiteral("Каталог \"") + folder +
                                QStringLiteral("\" из файла DMF уже существует. Очистить директорию?"),
                            mbYesNoCancel);
        if (answer == mrCancel)
            return false;
        clear = answer == mrYes;
    }

    // The work map of the program; a map of its own when the program has none (a bare start).
    std::unique_ptr<engine::Map> own;
    engine::Map* work = WorkMap.data();
    if (!work) {
        // The owner is declared outside this block so that a map made here lives until the
        // function returns, past the last use of work.
        own = std::make_unique<engine::Map>();
        work = own.get();
    }
    TDmfImportOptions options;
    options.NoError = DMFNoError;
    options.LabelsNoBuild = DMFLabelsNoBuild;
    TDmfMainFeedback feedback(&Main);
    const platform::WaitCursor busy;
    TDmfImport run(*work, feedback, options);
    // The order matters: the projection is taken from run after Load, and Run starts only once the
    // user has confirmed it.
    if (!run.Load(file))
        return false;
    if (!PickProjection(run.Projection(), false))
        return false;
    return run.Run(folder, clear, Files);
}
