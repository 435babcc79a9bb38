/*
 * Exports the catalogue of a map window to a DMF file. It finds the DMF file linked to the
 * catalogue folder, asks for a target, gathers the map, the layer records and the style library
 * into one source and hands that to ExportDmfFile. LastDmfFile is shared with the save dialog, so
 * it is set to the linked file before the dialog opens and to the chosen file afterwards.
 */
#include "exchange/dmf/commands/DmfExportCommand.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "engine/support/FileNoCase.h"
#include "exchange/dmf/catalogue/DmfExport.h"
#include "exchange/dmf/commands/DmfFileDialog.h"
#include "exchange/dmf/commands/DmfMainFeedback.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>

void ExportDmf(MapWindowContext* Window)
{
    if (!Window || Window->DmfCatalogue().isEmpty())
        return;
    const QFileInfo folder(Window->DmfCatalogue());
    // The linked file lies beside the catalogue folder and bears its name: for the folder
    // "maps/town" it is "town.dmf" in "maps".
    const QString linked = engine::FindFileNoCase(folder.path(), folder.fileName() + QStringLiteral(".dmf"));
    LastDmfFile = linked;
    TDMFLibrary* library = WindowDmfLibrary(*Window);
    if (!library) {
        ShowError(QString(), QStringLiteral("Не найден связанный DMF файл"));
        return;
    }
    const QString target = ChooseDmfFileToSave(QStringLiteral("SaveDialogDmfExport"));
    if (target.isEmpty())
        return;
    LastDmfFile = target;

    TDmfExportSource source;
    source.Map = &Window->Map();
    source.Layers = Window->LayerRecords();
    source.Library = library;
    source.LinkedFile = linked;
    TDmfMainFeedback feedback(Window->MainContext());
    const platform::WaitCursor busy;
    ExportDmfFile(source, target, feedback);
}
