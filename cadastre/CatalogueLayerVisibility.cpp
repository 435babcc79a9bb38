#include "cadastre/CatalogueLayerVisibility.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "engine/Layer.h"

void ShowCatalogueLayers(MapWindowContext& Window, int Mode, int Base)
{
    const TMapXLayer* cadastre = Window.FindLayer(QStringLiteral("cadastre"));
    if (!cadastre || !cadastre->Layer) {
        ShowWarning(QStringLiteral("Слой: \"cadastre\" не загружен."));
        return;
    }
    const bool visible = Mode == 1 ? true : Mode == 0 ? false : !cadastre->Layer->Visible();
    // A copy: the list of records does not change, but the routine below may be re-entered.
    const TMapXLayerList records = Window.LayerRecords();
    for (TMapXLayer* record : records)
        if (Base != 0 ? record->IsCatalogue : record->IsWorkSet)
            Window.SetLayerVisible(record, visible);
}
