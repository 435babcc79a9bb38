/*
 * Makes the global DMF library and then fills the hooks through which the main window and the map
 * windows reach the DMF commands.
 */
#include "exchange/dmf/commands/InstallDmfCatalogue.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "exchange/dmf/commands/DmfCatalogueFolder.h"
#include "exchange/dmf/commands/DmfExportCommand.h"
#include "exchange/dmf/commands/DmfImportCommand.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/commands/TFormDMFLibEdit.h"

void InstallDmfCatalogue()
{
    StartDmfLibrary();
    MainWindowHooks().SelectDmfCatalogue = SelectDmfCatalogue;
    MainWindowHooks().NewDmfCatalogue = NewDmfCatalogue;
    MainWindowHooks().ImportDmf = ImportDmf;
    MainWindowHooks().ExportDmf = &ExportDmf;
    // The hook hands over the main window as a reference while EditDmfLibraryOf takes a pointer,
    // so a lambda adapts the call.
    MainWindowHooks().EditDmfLibrary = [](MainWindowContext& Main, MapWindowContext* Window) {
        EditDmfLibraryOf(&Main, Window);
    };
    MapWindowHooks().LoadLinkedDmf = &LoadWindowDmfLibrary;
}
