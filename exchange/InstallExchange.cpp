#include "exchange/InstallExchange.h"

#include "exchange/dmf/DmfRunValues.h"
#include "exchange/dmf/DmfSettings.h"

void InstallExchange()
{
    LoadDmfSettings();
    InstallDmfCatalogue();
}
