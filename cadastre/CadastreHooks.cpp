#include "cadastre/CadastreHooks.h"

#include "app/MainWindowHooks.h"
#include "cadastre/CatalogueCreation.h"

void InstallCadastreHooks()
{
    MainWindowHooks().CreateCatalogue = [](TFormMain& Main) { ACT_CAD_CATALOG_CREATEExecute(Main); };
}
