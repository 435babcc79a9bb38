#include "exchange/InstallExchange.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "exchange/dmf/DmfRunValues.h"
#include "exchange/dmf/DmfSettings.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/in4/In4ImportCommand.h"

void InstallExchange()
{
    LoadDmfSettings();
    InstallDmfCatalogue();
    ResetExchangeImportOptions();
    MainWindowHooks().ImportIn4 = &ACT_CAD_IMPORT_IN4Execute;
}
