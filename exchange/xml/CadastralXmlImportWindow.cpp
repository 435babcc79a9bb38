#include "exchange/xml/CadastralXmlImportWindow.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/xml/CadastralXmlImport.h"
#include "exchange/xml/XmlElementTree.h"
#include "exchange/xml/XmlObjectBuilder.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The write batch of a run of files, opened on the import layer by the first file that finds it.
struct RunBatch {
    std::unique_ptr<engine::LayerWriteBatch> Batch;
    TMapXLayer* Record = nullptr;
    int ExpectedRows = 0;
};

// One file (see ImportCadastralXmlFile); within a run its rows wait in Run's batch.
bool importFile(MapLayersHost& Layers, const TExchangeImportTarget& Target, const QString& FileName,
                bool NoZoom, RunBatch* Run)
{
    TXmlDocument document;
    if (!document.LoadFromFile(FileName)) {
        ShowError(QStringLiteral("Ошибка"), FileName + QStringLiteral("\r") + document.Error());
        return false;
    }
    TMapXLayer* record =
        WritableImportLayer(Layers.LayerRecords(), Target.Table, TMissingImportTable::Message);
    if (!record)
        return false;
    if (!Run) {
        LoadPalette();
    } else if (!Run->Batch) {
        // A table that writes many rows faster at once starts doing so with the run's first row.
        Run->Batch = std::make_unique<engine::LayerWriteBatch>(*record->Layer);
        Run->Record = record;
        engine::ExpectLayerWrites(*record->Layer, Run->ExpectedRows);
    }
    engine::Map& map = Layers.Map();
    engine::Rectangle bounds;
    bool any = false;
    {
        const NumericCoordSysScope numeric(map);
        TLayerAccess access(*record->Layer, 2);
        TXmlObjectBuilder builder(*record->Layer, map);
        ImportCadastralXmlDocument(*document.DocumentElement(), builder, Target.Kinds, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        const QString last = LastMessage;
        try {
            builder.Commit();
        } catch (const engine::MapEngineError& e) {
            record->ForceReload = true;
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            return false;
        }
        LastMessage = last;
        any = builder.MadeBounds(bounds);
    }
    if (!NoZoom && any)
        Layers.ShowObjectsIn(bounds);
    record->ForceReload = true;
    return true;
}

} // namespace

bool ImportCadastralXmlFile(MapLayersHost& Layers, const TExchangeImportTarget& Target,
                            const QString& FileName, bool NoZoom)
{
    return importFile(Layers, Target, FileName, NoZoom, nullptr);
}

bool ImportCadastralXmlFiles(MapLayersHost& Layers, const TExchangeImportTarget& Target,
                             const QStringList& Files, bool StopOnFailure,
                             const std::function<void(const QString&)>& Starting,
                             const std::function<bool()>& Step)
{
    LoadPalette();
    const TExchangeImportKinds& k = Target.Kinds;
    const int kinds = int(k.Zones) + int(k.Plots) + int(k.LandUses) + int(k.Adjoiners) + int(k.Restrictions);
    RunBatch run;
    run.ExpectedRows = int(std::min<qsizetype>(Files.size() * kinds, INT_MAX));
    bool ok = true;
    for (qsizetype i = 0; i < Files.size(); ++i) {
        if (Starting)
            Starting(Files[i]);
        if (!importFile(Layers, Target, Files[i], i > 0, &run)) {
            ok = false;
            if (StopOnFailure)
                break;
        }
        if (Step && !Step())
            break;
    }
    if (!run.Batch)
        return ok;
    try {
        const std::unique_ptr<engine::LayerWriteBatch> batch = std::move(run.Batch);
        batch->Commit();
    } catch (const engine::MapEngineError& e) {
        run.Record->ForceReload = true;
        ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
        return false;
    }
    return ok;
}
