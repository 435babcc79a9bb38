// Turns the points clicked with a drawing tool into one new unattached map object: symbols, lines,
// arcs, smoothed lines, rectangles, circles, ellipses, polygons, squared polygons, middle lines,
// restriction-zone corridors and texts; and rotates a text towards a clicked point. The text tool
// asks for its text through the message service's text question.
#pragma once

#include "engine/Feature.h"
#include "engine/Map.h"
#include "engine/Points.h"
#include "engine/Style.h"

#include <QString>

// True when Feature received a new object (tool 50: when the text was rotated). Points may be
// edited or replaced for the caller as each tool describes; on false Feature is left as it was.
// Empty Points for the symbol and text tools and factory failures throw engine::MapEngineError.
bool CreateToolFeature(int ToolId, engine::Map& Map, engine::Points& Points, const engine::Style& Style,
                       bool Preview, engine::Feature& Feature);
