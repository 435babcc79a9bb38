#include "cadastre/CatalogueLayerVisibility.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "engine/Layer.h"

void ShowCatalogueLayers(TFormMainMap& Window, int Mode, int Base)
{
    const TMapXLayer* cadastre = Window.FindRecord(QStringLiteral("cadastre"));
    if (!cadastre || !cadastre->Layer) {
        ShowWarning(QStringLiteral("Слой: \"cadastre\" не загружен."));
        return;
    }
    const bool visible = Mode == 1 ? true : Mode == 0 ? false : !cadastre->Layer->Visible();
    // A copy: the list of records does not change, but the routine below may be re-entered.
    const TMapXLayerList records = Window.FLayers;
    for (TMapXLayer* record : records)
        if (Base != 0 ? record->IsCatalogue : record->IsWorkSet)
            Window.SetLayerVisible(record, visible);
}
