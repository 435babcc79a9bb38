/*
 * Builds lists of names from the engine's live layers and the records kept beside them.
 * ListMapLayers walks the engine map, finds each layer's record by name and leaves the decision to
 * PassesFilter, so a layer without a record is not listed. ListLayerFields starts from one record
 * and reads its dataset, while MapLayerNamesText needs no records at all.
 */
#include "core/layers/LayerLists.h"

#include "core/settings/CodeTables.h"
#include "core/base/Files.h"
#include "core/layers/LayerLookup.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"

namespace {

// A set bit can only reject, so bits combine as "and", and Flags of 0 passes any layer. lfNormal |
// lfModified, for instance, leaves only normal layers whose record is marked modified.
bool PassesFilter(const engine::Layer& Layer, const TMapXLayer& Record, TLayerFilter Flags)
{
    const QString name = Layer.Name();
    const int type = Layer.Type();
    const bool cosmetic = name == CosmeticLayerName;
    if ((Flags & lfNoCosmetic) && cosmetic)
        return false;
    if ((Flags & lfWithData) && (type == engine::Layer::Raster || cosmetic || Layer.Datasets().isEmpty()))
        return false;
    if ((Flags & lfModified) && !Record.Modified)
        return false;
    // Tests whether the layer could be edited, by its type and ReadOnly, not whether it is
    // editable now; ListMapLayers asks GetEditable for that.
    if ((Flags & lfEditable) &&
        !((type == engine::Layer::Normal || type == engine::Layer::Seamless) && !Record.ReadOnly))
        return false;
    if ((Flags & lfWorkCopy) && Record.WorkFile.isEmpty())
        return false;
    if ((Flags & lfNormal) && type != engine::Layer::Normal)
        return false;
    if ((Flags & lfSelected) && Layer.Selection().Count() == 0)
        return false;
    // The stored name may be in encoded form, so it is decoded before the extension is tested;
    // lower case lets "ROADS.TAB" pass.
    if ((Flags & lfTabFile) && !(type == engine::Layer::Normal && !cosmetic &&
                                 DecodeFileName(Record.FileName).toLower().endsWith(QStringLiteral(".tab"))))
        return false;
    if ((Flags & lfRaster) && type != engine::Layer::Raster)
        return false;
    return true;
}

} // namespace

QStringList ListMapLayers(const engine::Map* Map, const TMapXLayerList& Layers, TLayerFilter Flags)
{
    QStringList result;
    if (!Map)
        return result;
    QString editable;
    for (const auto& layer : Map->Layers()) {
        TMapXLayer* record = FindLayerByName(Layers, layer->Name());
        if (!record || !PassesFilter(*layer, *record, Flags))
            continue;
        result.append(layer->Name());
        // Reached only by layers that passed the filter, so the remembered name is certain to be
        // in result when it is moved below.
        if (record->GetEditable() && editable.isEmpty())
            editable = layer->Name();
    }
    // With A, B, C listed and B editable, the list becomes B, A, C; the others keep their map
    // order.
    if ((Flags & lfEditable) && !editable.isEmpty()) {
        result.removeOne(editable);
        result.prepend(editable);
    }
    return result;
}

QStringList ListLayerFields(const TMapXLayer* Layer, bool AddObject, bool WithTypes)
{
    QStringList result;
    if (!Layer)
        return result;
    try {
        const engine::Dataset* ds = Layer->GetDataset();
        if (!ds)
            return result;
        const engine::Fields fields = ds->Fields();
        // The engine numbers fields from 1, so Count() itself is the last valid index.
        for (int i = 1; i <= fields.Count(); ++i) {
            const engine::Field& f = fields.Item(i);
            QString item = f.Name();
            if (WithTypes)
                item += QStringLiteral(" - ") + FieldTypeName(f.TypeCode());
            result.append(item);
        }
        if (AddObject && !result.isEmpty())
            result.append(WithTypes ? QStringLiteral("obj - Объект") : QStringLiteral("obj"));
    } catch (...) {
        // An error halfway drops the names already gathered, so callers never see a partial list.
        result.clear();
    }
    return result;
}

QString MapLayerNamesText(const engine::Map& Map)
{
    QStringList names;
    for (const auto& layer : Map.Layers()) {
        const QString name = layer->Name();
        if (name == CosmeticLayerName || IsObjProcessLayerName(name) ||
            name.startsWith(QStringLiteral("GEOCONTAINER:")))
            continue;
        names.append(name);
    }
    return names.join(QStringLiteral(", "));
}
