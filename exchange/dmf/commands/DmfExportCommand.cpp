#include "exchange/dmf/commands/DmfExportCommand.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "engine/support/FileNoCase.h"
#include "exchange/dmf/catalogue/DmfExport.h"
#include "exchange/dmf/commands/DmfFileDialog.h"
#include "exchange/dmf/commands/DmfMainFeedback.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>

void ExportDmf(TFormMainMap* Window)
{
    if (!Window || Window->FDmfCatalogue.isEmpty())
        return;
    const QFileInfo folder(Window->FDmfCatalogue);
    const QString linked = engine::FindFileNoCase(folder.path(), folder.fileName() + QStringLiteral(".dmf"));
    LastDmfFile = linked;
    if (!Window->FDmfLibrary) {
        ShowError(QString(), QStringLiteral("Не найден связанный DMF файл"));
        return;
    }
    const QString target = ChooseDmfFileToSave(QStringLiteral("SaveDialogDmfExport"));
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
