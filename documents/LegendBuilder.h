// "Создание легенды": a legend of the styles used on the map, written as ordinary objects of a
// table of the user's choice: the title, one row per distinct object style (a sample and its
// caption) and a frame, laid out from the view's top left corner in millimetres of the display.
//
// Decisions:
// - A row's style key is the object kind's caption, "|" and the whole style as style text; rows
//   keep the order in which their styles were first met, and their caption comes from that object.
// - A row left out (caption a single TAB) takes no space; an empty caption shows "...".
// - The frame takes the last drawn row's style with a black solid line 1 pixel wide; with no row
//   drawn it is a black solid line 1 pixel wide.
#pragma once

#include <QString>
#include <QStringList>

class MapLayersHost;
class MapWindowContext;

namespace engine {
class Feature;
}

// The style key of an object.
QString LegendStyleKey(const engine::Feature& Feature);
// The whole command: the source tables and caption field, the rows and settings, then BuildLegend.
void CreateLegend(MapWindowContext& Map, int Tag);
// Writes the legend of the run's settings into the layer LegendDestTable of the window.
void BuildLegend(MapLayersHost& Layers);
