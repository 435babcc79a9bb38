/*
 * Feeds the files one by one to a single run object that writes into the table's layer, then
 * finishes the run and moves the view to what was made. Scope objects hold the brackets, so an
 * early exit closes them in reverse order.
 */
#include "exchange/index/IndexMapImport.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportTarget.h"

#include <algorithm>
#include <climits>

bool ImportIn4IndexMap(MapLayersHost& Layers, const QString& Table, const QStringList& Files,
                       const engine::Style& DraftStyle, const TIndexMapCodeSource& Source)
{
    TMapXLayer* record = WritableImportLayer(Layers.LayerRecords(), Table, TMissingImportTable::Warn);
    if (!record)
        return false;
    engine::Map& map = Layers.Map();
    TLayersUpdateGuard update(Layers);
    TLayerAccess access(*record->Layer, 2);
    TIn4IndexMapRun run(*record->Layer, map, DraftStyle, Source);
    // One region a file: a table that writes many rows faster at once starts doing so with the first.
    engine::ExpectLayerWrites(*record->Layer, int(std::min<qsizetype>(Files.size(), INT_MAX)));
    bool ok = true;
    {
        const TLongOperationScope progress(Layers, int(Files.size()));
        const NumericCoordSysScope numeric(map);
        for (const QString& file : Files) {
            if (!run.ImportFile(file)) {
                ok = false;
                break;
            }
            // A stop by the user ends the loop but leaves ok true; only a failed file or an engine
            // error makes the result false.
            if (!Layers.StepLongOperation())
                break;
        }
        try {
            // Reached after a stop or a failed file too, and still inside the progress and numeric
            // scopes. An engine error here is shown and does not leave the function.
            run.Finish();
        } catch (const engine::MapEngineError& e) {
            ShowError(QString(), QStringLiteral("Операция: Построение объекта.\r") + e.text());
            ok = false;
        }
    }
    if (!run.Made().isEmpty())
        record->ForceReload = true;
    engine::Rectangle bounds;
    if (run.MadeBounds(bounds))
        Layers.ShowObjectsIn(bounds);
    return ok;
}
