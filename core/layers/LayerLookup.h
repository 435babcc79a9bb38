// Finding a window's layer record by layer name, table file or table title, and the rule that gives
// a newly opened table a layer name no other layer of the map bears. Names compare without regard
// to case, Cyrillic letters included.
#pragma once

#include "core/layers/MapXLayer.h"

#include <QString>

namespace engine {
class Map;
}

// The title of FileName (lower case, no folder, no extension), else the title + "_2", "_3"... for
// the first candidate that no layer of the map bears. Always True.
bool MakeUniqueLayerName(const engine::Map& Map, const QString& FileName, QString& Name);
// The first record whose Name equals Name (any case); nullptr when none.
TMapXLayer* FindLayerByName(const TMapXLayerList& Layers, const QString& Name);
// The first record whose FileName equals FileSpec exactly, as the texts stand ("*"-hex forms
// match only the same encoded text).
TMapXLayer* FindLayerByFile(const TMapXLayerList& Layers, const QString& FileSpec);
// The first record with a FileName that names the same file in any case (SameFileName); nullptr
// when none.
TMapXLayer* FindLayerByFileAnyCase(const TMapXLayerList& Layers, const QString& FileName);
// The first record whose FileName's title (decoded, lower case) equals Name (any case).
TMapXLayer* FindLayerByTableName(const TMapXLayerList& Layers, const QString& Name);
// The record of the layer holding the selection on Map: the first selectable visible layer with
// selected objects, in map order; nullptr when none.
TMapXLayer* FindSelectionLayer(const TMapXLayerList& Layers, engine::Map& Map);
