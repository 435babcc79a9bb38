// The measures a catalogue row keeps of its object: obj_sq, the area in square metres with four
// decimals, and obj_perim, the perimeter in metres with two ("." as separator); and the caption of a
// plot's area label.
#pragma once

#include <QString>

namespace engine {
class Feature;
class Map;
} // namespace engine

QString CatalogueAreaText(const engine::Feature& Feature, engine::Map& Map);
QString CataloguePerimeterText(const engine::Feature& Feature, engine::Map& Map);
// GetSqStrBefore + the area in hectares with GetSqDigital decimals + GetSqStrAfter ("P=0.1234га.");
// 0 for an object that is not a region or whose first part has fewer than four points.
QString PlotAreaCaption(const engine::Feature& Feature, engine::Map& Map);
