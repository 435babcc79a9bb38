// Draws the themes of a map: over each layer the visible themes of its datasets (ranges and
// individual values recolour the objects, graduated symbols put a circle of the value's size at
// each object's centre, bar and pie charts a small chart there, dot density scatters dots inside
// the regions), and at the end the legend boxes of the themes drawn.
//
// Legends: a white box with the title and one row per class (field, sample size); a legend whose
// place the program did not set is put in a column along the right edge of the view, from the top,
// 10 pixels apart. The box drawn is written back into the theme's Legend (its hit test uses it).
#pragma once

#include <QPainter>
#include <vector>

namespace engine {

class Layer;
class Map;
class MapRenderer;
class LayerProjection;
class Theme;

class ThemePainter {
public:
    // The visible themes of a layer, for the objects of `keys` (drawn with the renderer's styles).
    // Themes whose values cannot be computed are left out.
    static void DrawLayer(MapRenderer& renderer, QPainter& p, const Map& map, Layer& layer,
                          const std::vector<int>& keys, const LayerProjection& proj);
    // The legends of the visible themes of the layers drawn at the map's zoom, in layer order.
    static void DrawLegends(QPainter& p, const Map& map);
    // Whether any visible layer of the map has a visible theme.
    static bool HasThemes(const Map& map);
    // Draws one legend box at its place (sizing it first); used by DrawLegends and the dialogs.
    static QSizeF LegendSize(Theme& theme, double dpi);
    static void DrawLegend(QPainter& p, Theme& theme, const QPointF& topLeft, double dpi);
};

} // namespace engine
