#include "exchange/in4/In4Import.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/in4/ImportWindowSteps.h"
#include "exchange/in4/In4ImportRun.h"

namespace {

void ShowRunObjects(TFormMainMap& Window, const TIn4ImportRun& Run)
{
    engine::Rectangle bounds;
    if (Run.MadeBounds(bounds))
        ShowImportedObjects(Window, bounds);
}

} // namespace

bool ImportIn4File(TFormMainMap& Window, const QStringList& Files)
{
    TMapXLayer* record = FindImportLayer(Window, XmlImportTable);
    if (!record || !record->Layer) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(XmlImportTable));
        return false;
    }
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return false;
    }
    LoadPalette();
    engine::Map& map = Window.Map();
    TMapUpdateGuard update(Window);
    TLayerAccess access(*record->Layer, 2);
    const TIn4ImportKinds kinds{XmlImportZone, XmlImportPlots, XmlImportLandUses, XmlImportAdjoiners};
    TIn4ImportRun run(*record->Layer, map, kinds);
    bool ok = true;
    bool ended = false; // by a failure outside silent mode
    {
        const TImportLongOperation progress(Window, int(Files.size()));
        const NumericCoordSysScope numeric(map);
        for (const QString& file : Files) {
            if (!run.ImportFile(file)) {
                ok = false;
                if (!SilentMode) {
                    ended = true;
                    break;
                }
            }
            if (!Window.StepLongOperation())
                break;
        }
        try {
            run.Finish();
        } catch (const engine::MapEngineError& e) {
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            ok = false;
            ended = true;
        }
    }
    if (!run.Made().isEmpty())
        record->ForceReload = true;
    if (!ended)
        ShowRunObjects(Window, run);
    return ok;
}
