#include "exchange/index/IndexMapImport.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/in4/ImportWindowSteps.h"

bool ImportIn4IndexMap(TFormMainMap& Window, const QString& Table, const QStringList& Files,
                       const TIndexMapCodeSource& Source)
{
    TMapXLayer* record = FindImportLayer(Window, Table);
    if (!record || !record->Layer) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(Table));
        return false;
    }
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return false;
    }
    engine::Map& map = Window.Map();
    TMapUpdateGuard update(Window);
    TLayerAccess access(*record->Layer, 2);
    TIn4IndexMapRun run(*record->Layer, map, Window.FDraftStyle, Source);
    bool ok = true;
    {
        const TImportLongOperation progress(Window, int(Files.size()));
        const NumericCoordSysScope numeric(map);
        for (const QString& file : Files) {
            if (!run.ImportFile(file)) {
                ok = false;
                break;
            }
            if (!Window.StepLongOperation())
                break;
        }
        try {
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
        ShowImportedObjects(Window, bounds);
    return ok;
}
