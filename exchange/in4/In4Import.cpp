/*
 * Reads a list of IN4 files into one table of a map window. One TIn4ImportRun serves all files,
 * and guards around it keep the window's update, the layer's access, the progress and the numeric
 * coordinate system balanced on each exit. Two flags part the outcomes: ok is the result, ended
 * tells whether the view stays where it is.
 */
#include "exchange/in4/In4Import.h"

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
#include "exchange/in4/In4ImportRun.h"

#include <algorithm>
#include <climits>

namespace {

void ShowRunObjects(MapLayersHost& Layers, const TIn4ImportRun& Run)
{
    engine::Rectangle bounds;
    if (Run.MadeBounds(bounds))
        Layers.ShowObjectsIn(bounds);
}

} // namespace

bool ImportIn4File(MapLayersHost& Layers, const TExchangeImportTarget& Target, const QStringList& Files)
{
    TMapXLayer* record = WritableImportLayer(Layers.LayerRecords(), Target.Table, TMissingImportTable::Warn);
    if (!record)
        return false;
    LoadPalette();
    engine::Map& map = Layers.Map();
    TLayersUpdateGuard update(Layers);
    // Declared after the update guard, so it is released first.
    TLayerAccess access(*record->Layer, 2);
    const TIn4ImportKinds kinds{Target.Kinds.Zones, Target.Kinds.Plots, Target.Kinds.LandUses,
                                Target.Kinds.Adjoiners};
    TIn4ImportRun run(*record->Layer, map, kinds);
    // A file holds a block of each kind as a rule: a table that writes many rows faster at once
    // starts doing so with the first.
    const int kindCount = int(kinds.Quarters) + int(kinds.Plots) + int(kinds.LandUses) + int(kinds.Adjoiners);
    // Three files with two kinds chosen announce 6 rows; the product is formed in qsizetype and
    // capped at INT_MAX before it is narrowed to int.
    engine::ExpectLayerWrites(*record->Layer, int(std::min<qsizetype>(Files.size() * kindCount, INT_MAX)));
    bool ok = true;
    bool ended = false; // by a failure outside silent mode
    {
        const TLongOperationScope progress(Layers, int(Files.size()));
        const NumericCoordSysScope numeric(map);
        for (const QString& file : Files) {
            if (!run.ImportFile(file)) {
                ok = false;
                if (!SilentMode) {
                    ended = true;
                    break;
                }
            }
            if (!Layers.StepLongOperation())
                break;
        }
        // Reached after a stop or a failed file too. An engine error here ends the run even in
        // silent mode.
        try {
            run.Finish();
        } catch (const engine::MapEngineError& e) {
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            ok = false;
            ended = true;
        }
    }
    // Set after a failure as well, since objects made before it count.
    if (!run.Made().isEmpty())
        record->ForceReload = true;
    // By now the inner scope has closed, so the map's own numeric system is back when the view
    // moves.
    if (!ended)
        ShowRunObjects(Layers, run);
    return ok;
}
