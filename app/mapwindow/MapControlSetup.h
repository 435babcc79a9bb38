// Preparing a new map view: the program's custom tools, the current style and the map settings.
#pragma once

namespace engine {
class MapView;
} // namespace engine

// Makes the custom tools (CustomToolDefs) on the view and gives its map the current style, the map
// settings and the select tool 1007 (the window applies CurrentMapTool afterwards). Runs once per
// view, before any layer.
void SetupMapControl(engine::MapView& View);
