/*
 * Carries the steps that surround a dialog for building map objects from table columns. Layers are
 * first listed by name for the combo boxes, and after the dialog the chosen names are turned back
 * into layer and dataset pointers, which the caller uses for the run. The run holds one drawing
 * guard, one access to the source and one write batch per written table for its whole length, and
 * calls the caller's function once per record.
 */
#include "documents/SourceRecordRun.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"

#include <QComboBox>

#include <exception>
#include <list>

TColumnObjectLayers ListColumnObjectLayers(MapLayersHost& Layers, TLayerFilter TargetFlags)
{
    TColumnObjectLayers lists;
    const TMapXLayerList& records = Layers.LayerRecords();
    lists.Sources = ListMapLayers(&Layers.Map(), records, lfNoCosmetic | lfNormal);
    lists.Targets = ListMapLayers(&Layers.Map(), records, TargetFlags);
    // Fields gets one entry per source in the same order, so an index into Sources is also valid
    // in Fields.
    for (const QString& name : lists.Sources)
        lists.Fields << ListLayerFields(Layers.FindLayer(name), false, false);
    return lists;
}

void SelectRememberedTable(QComboBox* Combo, const QString& Remembered)
{
    if (Remembered.isEmpty() && Combo->count() > 0)
        Combo->setCurrentIndex(0);
    else
        selectComboText(Combo, Remembered);
}

std::optional<TColumnObjectTables> FindColumnObjectTables(MapLayersHost& Layers, const QString& Source,
                                                          const QString& Target)
{
    TColumnObjectTables found{Layers.FindLayer(Source), Layers.FindLayer(Target), nullptr};
    // The null test comes first because a name that is no longer in the map gives no layer to ask
    // for a dataset.
    found.Data = found.Source ? found.Source->GetDataset() : nullptr;
    if (!found.Source || !found.Source->Layer || !found.Target || !found.Target->Layer || !found.Data)
        return std::nullopt;
    return found;
}

void RunOverSourceRecords(MapLayersHost& Layers, engine::Layer& Source, const QList<engine::Layer*>& Written,
                          const QString& Operation, const std::function<void(engine::Feature&)>& Each)
{
    engine::Map& map = Layers.Map();
    // Taken before the first call of Each, which may change the map's system while it creates
    // objects.
    const engine::CoordSys numeric = map.NumericCoordSys();
    TLayersUpdateGuard update(Layers);
    TLayerAccess access(Source, 1);
    try {
        // A list builds each batch in place and does not move it as more are added. When something
        // throws, the Commit loop is skipped and the batches are destroyed before the message
        // appears.
        std::list<engine::LayerWriteBatch> batches;
        for (engine::Layer* layer : Written)
            batches.emplace_back(*layer);
        const engine::Features records = Source.AllFeatures();
        Layers.BeginLongOperation(records.Count(), true);
        for (engine::Feature record : records) {
            // Leaving by break still reaches the Commit loop, so a stop after 10 of 50 records
            // writes those 10.
            if (!Layers.StepLongOperation())
                break;
            map.SetNumericCoordSys(numeric);
            Each(record);
        }
        for (engine::LayerWriteBatch& batch : batches)
            batch.Commit();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: ") + Operation + QStringLiteral("\r") +
                                                QString::fromUtf8(e.what()));
    }
    // Reached after success, a stop or a caught exception alike, since the handler does not
    // rethrow. It also undoes a change made by the last record.
    map.SetNumericCoordSys(numeric);
    Layers.EndLongOperation();
}
