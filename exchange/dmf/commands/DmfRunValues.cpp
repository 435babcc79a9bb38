/*
 * Holds the DMF values that last for one program run and loads the style libraries. One library is
 * global and linked to the template; the others belong to map windows and are kept in their state.
 * In both cases the file is linked first, and the styles are loaded only when that succeeds.
 */
#include "exchange/dmf/commands/DmfRunValues.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "engine/support/FileNoCase.h"
#include "exchange/dmf/library/TDMFLibrary.h"

std::unique_ptr<TDMFLibrary> DmfLibrary;
QString LastDmfFile;
QString DmfTemplateFile;

void StartDmfLibrary()
{
    DmfTemplateFile = engine::FindFileNoCase(GlobalVar.Settings.AppDir, QStringLiteral("Noname1.dmf"));
    DmfLibrary = std::make_unique<TDMFLibrary>();
    if (DmfLibrary->LoadLinkedDmf(DmfTemplateFile))
        DmfLibrary->LoadStyles();
}

TDMFLibrary& GlobalDmfLibrary()
{
    if (!DmfLibrary)
        StartDmfLibrary();
    // The pointer is set even when the template could not be linked, so a caller gets a library in
    // that case too.
    return *DmfLibrary;
}

TDMFLibrary* WindowDmfLibrary(MapWindowContext& Window)
{
    return Window.State<TDmfWindowState>().Library.get();
}

bool LoadWindowDmfLibrary(MapWindowContext& Window, const QString& DmfFile)
{
    std::shared_ptr<TDMFLibrary>& kept = Window.State<TDmfWindowState>().Library;
    // The old library is dropped first, so that after a failed link the window does not keep one
    // that belongs to another file.
    kept.reset();
    auto library = std::make_shared<TDMFLibrary>();
    if (!library->LoadLinkedDmf(DmfFile))
        return false;
    kept = library;
    if (!library->LoadStyles())
        ShowError(QString(), LastMessage);
    return true;
}
