#include "documents/SourceRecordRun.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/LayerAccess.h"
#include "core/base/Messages.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"

#include <exception>
#include <list>

void RunOverSourceRecords(TFormMainMap& M, engine::Layer& Source, const QList<engine::Layer*>& Written,
                          const QString& Operation, const std::function<void(engine::Feature&)>& Each)
{
    engine::Map& map = M.Map();
    const engine::CoordSys numeric = map.NumericCoordSys();
    TMapUpdateGuard update(M);
    TLayerAccess access(Source, 1);
    try {
        std::list<engine::LayerWriteBatch> batches;
        for (engine::Layer* layer : Written)
            batches.emplace_back(*layer);
        const engine::Features records = Source.AllFeatures();
        M.BeginLongOperation(records.Count(), true);
        for (engine::Feature record : records) {
            if (!M.StepLongOperation())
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
    map.SetNumericCoordSys(numeric);
    M.EndLongOperation();
}
