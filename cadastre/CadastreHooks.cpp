#include "cadastre/CadastreHooks.h"

#include "app/MainWindowHooks.h"
#include "app/ObjectProcessHooks.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueLayerVisibility.h"

void InstallCadastreHooks()
{
    MainWindowHooks().CreateCatalogue = [](TFormMain& Main) { ACT_CAD_CATALOG_CREATEExecute(Main); };
    MapWindowHooks().ShowCatalogueLayers = &ShowCatalogueLayers;
}
