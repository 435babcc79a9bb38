/*
 * Runs the DMF export for one map window: it finds the DMF file linked to the window's catalogue,
 * asks for a target and hands the window's map, layers and library to ExportDmfFile. LastDmfFile
 * carries the proposed name into the dialog and keeps the chosen one afterwards.
 */
#include "exchange/dmf/DmfExportCommand.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "engine/support/FileNoCase.h"
#include "exchange/dmf/DmfExport.h"
#include "exchange/dmf/DmfFileDialog.h"
#include "exchange/dmf/DmfMainFeedback.h"
#include "exchange/dmf/DmfRunValues.h"
#include "exchange/dmf/TDMFLibrary.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The save dialog; the question before an existing file is replaced is the program's own.
QString chooseTarget()
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("SaveDialogDmfExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(DmfFileFilter());
    if (!LastDmfFile.isEmpty())
        dialog.selectFile(LastDmfFile);
    const QString file = RunDmfFileDialog(dialog, QStringLiteral("dmf"));
    if (file.isEmpty())
        return {};
    // The test sees the name with its suffix already added, so typing "plan" asks about an
    // existing "plan.dmf". An answer other than Yes ends the command without reopening the dialog.
    if (QFileInfo::exists(file) && AskConfirmation(QStringLiteral("Файл \"") + file +
                                                       QStringLiteral("\" уже существует.\rЗаменить его?"),
                                                   mbYesNo) != mrYes)
        return {};
    return file;
}

} // namespace

void ExportDmf(TFormMainMap* Window)
{
    if (!Window || Window->FDmfCatalogue.isEmpty())
        return;
    // The linked file lies beside the catalogue folder and bears its name: "D:/maps/plan" leads to
    // "plan.dmf" in "D:/maps".
    const QFileInfo folder(Window->FDmfCatalogue);
    const QString linked = engine::FindFileNoCase(folder.path(), folder.fileName() + QStringLiteral(".dmf"));
    // The dialog then proposes the linked file; after a cancel this value stays.
    LastDmfFile = linked;
    if (!Window->FDmfLibrary) {
        ShowError(QString(), QStringLiteral("Не найден связанный DMF файл"));
        return;
    }
    const QString target = chooseTarget();
    if (target.isEmpty())
        return;
    LastDmfFile = target;

    TDmfExportSource source;
    source.Map = &Window->Map();
    source.Layers = Window->FLayers;
    source.Library = Window->FDmfLibrary.get();
    source.LinkedFile = linked;
    TDmfMainFeedback feedback;
    const platform::WaitCursor busy;
    ExportDmfFile(source, target, feedback);
}
