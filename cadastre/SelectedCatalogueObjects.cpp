/*
 * Gathers the selected catalogue objects of all layers of a map into one list of ids and one of
 * features. Each layer is tested first, then its selected objects; a layer that fails is skipped
 * with a warning and the walk goes on. Only after the walk is the result judged as a whole, and it
 * is either returned complete or replaced by a warning and nothing.
 */
#include "cadastre/SelectedCatalogueObjects.h"

#include "cadastre/CatalogueQueries.h"
#include "core/base/Messages.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"

QString LayerWarningPrefix(const TMapXLayer& Layer)
{
    return QStringLiteral("Слой: \"") + Layer.Name + QStringLiteral("\"\r");
}

std::optional<TSelectedCatalogueObjects> SelectedCatalogueObjects(MapLayersHost& Layers,
                                                                  const TCatalogueSelectionRules& Rules)
{
    const QString objId = QStringLiteral("obj_id");
    TSelectedCatalogueObjects found;
    bool fromCatalogue = false, fromWorkSet = false;
    {
        // The guard covers only the walk over the layers; the warnings about the whole result come
        // after it is released.
        TLayersUpdateGuard update(Layers);
        for (const auto& mapLayer : Layers.Map().Layers()) {
            TMapXLayer* layer = Layers.FindLayer(mapLayer->Name());
            // The kind is tested first, because the selection is read through the layer pointer.
            if (!LayerFitsKind(layer, 3) || layer->Layer->Selection().Count() == 0)
                continue;
            if (!layer->IsCatalogue && !layer->IsWorkSet) {
                ShowWarning(LayerWarningPrefix(*layer) + QStringLiteral("Слой не кадастровый."));
                continue;
            }
            // A command that sets no LayerProblem accepts every catalogue and working layer.
            if (const QString problem = Rules.LayerProblem ? Rules.LayerProblem(*layer) : QString();
                !problem.isEmpty()) {
                ShowWarning(LayerWarningPrefix(*layer) + problem);
                continue;
            }
            bool someZero = false;
            // Goes over a copy of the selection, so the loop does not depend on the live one
            // staying unchanged.
            for (const engine::Feature& f : layer->Layer->Selection().Clone()) {
                QString id;
                ReadFeatureIdField(*layer, f, id, objId);
                if (id == QLatin1String("0")) {
                    someZero = true;
                    continue;
                }
                (layer->IsCatalogue ? fromCatalogue : fromWorkSet) = true;
                // UniqueIds thins out the ids only: objects with ids 5, 5, 7 give Ids 5, 7 but
                // three Objects. Without it the two lists run in parallel.
                if (!Rules.UniqueIds || !found.Ids.contains(id))
                    found.Ids << id;
                found.Objects.Add(f);
            }
            // One warning for the layer, however many of its objects have the id "0".
            if (someZero)
                ShowWarning(LayerWarningPrefix(*layer) + Rules.ZeroIdWarning);
        }
    }
    if (found.Ids.isEmpty()) {
        ShowWarning(Rules.NoneWarning);
        return std::nullopt;
    }
    // The flags are set only by objects that were kept, so a layer whose selected objects all have
    // the id "0" does not count as mixed in.
    if (fromCatalogue && fromWorkSet) {
        ShowWarning(QStringLiteral("Объекты выделены на базовом и рабочем кадастровых слоях одновременно.\r"
                                   "Необходимо использовать что-то одно."));
        return std::nullopt;
    }
    return found;
}
