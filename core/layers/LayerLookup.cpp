/*
 * Finds layer records by scanning the list from the front, so when several records match, the
 * earliest wins. Most lookups look at the records alone; FindSelectionLayer walks the engine map
 * and goes from each layer to its record by name, and MakeUniqueLayerName checks the engine layers
 * without any records.
 */
#include "core/layers/LayerLookup.h"

#include "core/base/Files.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"

namespace {

bool SameName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool MapHasLayerNamed(const engine::Map& Map, const QString& Name)
{
    for (const auto& l : Map.Layers())
        if (SameName(l->Name(), Name))
            return true;
    return false;
}

} // namespace

// The counter is raised before each test, so the first suffix is 2. If "roads" is taken, "roads_2"
// is tried, then "roads_3", until a name is free. Name is written only at the end.
bool MakeUniqueLayerName(const engine::Map& Map, const QString& FileName, QString& Name)
{
    const QString base = ExtractFileTitle(FileName, false);
    QString candidate = base;
    int counter = 1;
    while (true) {
        ++counter;
        if (!MapHasLayerNamed(Map, candidate))
            break;
        candidate = base + QLatin1Char('_') + QString::number(counter);
    }
    Name = candidate;
    return true;
}

TMapXLayer* FindLayerByName(const TMapXLayerList& Layers, const QString& Name)
{
    for (TMapXLayer* r : Layers)
        if (r && SameName(r->Name, Name))
            return r;
    return nullptr;
}

TMapXLayer* FindLayerByFile(const TMapXLayerList& Layers, const QString& FileSpec)
{
    for (TMapXLayer* r : Layers)
        if (r && r->FileName == FileSpec)
            return r;
    return nullptr;
}

TMapXLayer* FindLayerByFileAnyCase(const TMapXLayerList& Layers, const QString& FileName)
{
    // Records with an empty FileName are passed over before SameFileName is asked.
    for (TMapXLayer* r : Layers)
        if (r && !r->FileName.isEmpty() && SameFileName(r->FileName, FileName))
            return r;
    return nullptr;
}

TMapXLayer* FindLayerByTableName(const TMapXLayerList& Layers, const QString& Name)
{
    for (TMapXLayer* r : Layers)
        if (r && SameName(ExtractFileTitle(r->FileName, false), Name))
            return r;
    return nullptr;
}

TMapXLayer* FindSelectionLayer(const TMapXLayerList& Layers, engine::Map& Map)
{
    for (const auto& layer : Map.Layers()) {
        TMapXLayer* record = FindLayerByName(Layers, layer->Name());
        // The record is tested first, so the selection is counted only for layers that pass as
        // selectable and visible.
        if (IsSelectableVisibleLayer(record) && layer->Selection().Count() > 0)
            return record;
    }
    return nullptr;
}
