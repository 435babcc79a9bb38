// The lists of layer and field names that the dialogs and operations of every subsystem offer: the
// map's layers filtered by what a command needs, a layer's fields, and the names of a map's own
// layers as one text.
#pragma once

#include "core/layers/MapXLayer.h"

#include <QString>
#include <QStringList>

namespace engine {
class Map;
} // namespace engine

// The filter bits of ListMapLayers; a layer must pass every bit that is set.
using TLayerFilter = unsigned;
enum : unsigned {
    lfNoCosmetic = 1,
    lfWithData = 2,
    lfModified = 4,
    lfEditable = 8,
    lfWorkCopy = 16,
    lfNormal = 32,
    lfSelected = 64,
    lfTabFile = 128,
    lfRaster = 256,
};

// Names of the map's layers that have a record in Layers and pass Flags, in the map's order; with
// lfEditable the editable layer comes first. A nil map gives an empty list.
QStringList ListMapLayers(const engine::Map* Map, const TMapXLayerList& Layers, TLayerFilter Flags);
// Field names of the layer's dataset (with " - " and the type name when WithTypes), then "obj"
// (" - Объект") when AddObject and some field was listed. Every field of the engine has a text
// form, so every field is listed. Any error gives an empty list.
QStringList ListLayerFields(const TMapXLayer* Layer, bool AddObject, bool WithTypes);
// The map's layer names, leaving out the cosmetic layer, the object-process layers and the
// geocontainers, joined by ", ".
QString MapLayerNamesText(const engine::Map& Map);
