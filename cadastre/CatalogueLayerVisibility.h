// Showing and hiding the catalogue layers (the "_cdb" tables with "cadastre") or the working-set
// layers of a map window together ("Показать\Скрыть каталог", the plot chooser, the working set).
#pragma once

class MapWindowContext;

// Mode 0 hides, 1 shows, any other value toggles against the visibility of the layer "cadastre";
// Base 1 (any but 0) acts on the catalogue layers, 0 on the working-set layers. Without the layer
// "cadastre" the warning "Слой: \"cadastre\" не загружен." and nothing changes.
void ShowCatalogueLayers(MapWindowContext& Window, int Mode, int Base);
