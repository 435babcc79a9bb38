// The captions of map, table and 3D-surface windows: a fixed prefix and the window's content, cut
// after a hundred characters with "...".
#pragma once

#include <QString>

namespace engine {
class Map;
} // namespace engine
class TMapXLayer;

// "Карта :: " and the map's own layer names (MapLayerNamesText).
QString MapWindowCaption(const engine::Map& Map);
// "Данные :: " and the layer's name; " [только чтение]" after the cut for a read-only table.
QString TableWindowCaption(const TMapXLayer& Layer);
// "3D поверхность :: " and the file name without its extension.
QString SurfaceWindowCaption(const QString& FileName);
