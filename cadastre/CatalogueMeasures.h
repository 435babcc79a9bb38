// The measures a catalogue row keeps of its object: obj_sq, the area in square metres with four
// decimals, and obj_perim, the perimeter in metres with two ("." as separator).
#pragma once

#include <QString>

namespace engine {
class Feature;
class Map;
} // namespace engine

QString CatalogueAreaText(const engine::Feature& Feature, engine::Map& Map);
QString CataloguePerimeterText(const engine::Feature& Feature, engine::Map& Map);
