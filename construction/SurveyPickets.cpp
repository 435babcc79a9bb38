#include "construction/SurveyPickets.h"

#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapViewRoutines.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/PicketFiles.h"
#include "engine/FeatureFactory.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <optional>

namespace {

// "Точка: ... Продолжить импорт?" for a picket outside the table's bounds; true to go on with it.
bool AcceptOutside(const engine::Rectangle& Bounds, double X, double Y)
{
    const QString text =
        QStringLiteral("Точка: \r") + FloatToStrGeneral(X) + QStringLiteral(", ") + FloatToStrGeneral(Y) +
        QStringLiteral("\rвыходит из координатной системы плана таблицы:\r") +
        FloatToStrGeneral(Bounds.XMin) + QStringLiteral(", ") + FloatToStrGeneral(Bounds.YMin) +
        QStringLiteral("; ") + FloatToStrGeneral(Bounds.XMax) + QStringLiteral(", ") +
        FloatToStrGeneral(Bounds.YMax) + QStringLiteral("\rПродолжить импорт?");
    return AskConfirmation(text, mbYes | mbCancel) == mrYes;
}

// The values of a picket by position: name, X, Y, height and, for comma files, the remark.
void SetPicketValues(engine::RowValues& Values, const TPicketRecord& P, TPicketFileKind Kind)
{
    const QVariant byPosition[] = {P.Name, P.X, P.Y, P.Z, P.Remark};
    const int count = Kind == TPicketFileKind::Csv ? 5 : 4;
    for (int i = 1; i <= count && i <= Values.Count(); ++i)
        Values.Item(i).SetValue(byPosition[i - 1]);
}

void ImportPickets(TOperationRun& Run, const TPicketImportRun& Import)
{
    MapWindowContext& w = Run.Window();
    const QString& source = Import.SourceFile;
    const QString& table = Import.TableFile;
    const engine::Style& style = Import.Style;
    TMapXLayer* rec = FindLayerByFile(w.LayerRecords(), table);
    if (!rec || !rec->Layer)
        return;
    engine::Layer& layer = *rec->Layer;
    engine::Map& map = w.Map();
    const engine::CoordSys tableSys = layer.CoordSys();
    const engine::Rectangle bounds = tableSys.Bounds();

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowOperationError(QStringLiteral("Построение пикетов"),
                           QStringLiteral("Ошибка чтения файла: \"") + source + QStringLiteral("\"."));
        return;
    }
    map.SetNumericCoordSys(tableSys);
    // One symbol and one row of values, set anew for every picket (the layer stores copies).
    engine::Feature symbol = map.FeatureFactory().CreateSymbol(engine::Point(0, 0), style);
    engine::RowValues values{engine::Fields(layer.Columns())};
    int added = 0;
    RunGuarded(QStringLiteral("Создание объекта"), [&] {
        std::optional<engine::LayerWriteBatch> batch;
        if (CanBlock)
            batch.emplace(layer);
        while (!file.atEnd()) {
            QByteArray bytes = file.readLine();
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            if (bytes.isEmpty())
                continue;
            TPicketRecord picket;
            if (!ReadPicketLine(engine::Cp1251Decode(bytes), Import.Kind, picket))
                continue;
            if (!RectContainsPoint(bounds, picket.X, picket.Y) && !AcceptOutside(bounds, picket.X, picket.Y))
                break;
            // The point rounding of SetFeaturePoint without its switch to a local plan system: the
            // numeric system is already the table's plan, and switching it for every picket of a
            // large file rebuilds the layer's converters each time.
            symbol.SetPoint(engine::Point(RoundCoord(-1, picket.X), RoundCoord(-1, picket.Y)));
            SetPicketValues(values, picket, Import.Kind);
            layer.AddFeature(symbol, values);
            ++added;
        }
        if (batch)
            batch->Commit();
    });
    if (added == 0)
        return;
    rec->ForceReload = true;
    w.SavePreviousView();
    if (w.ScaleLocked())
        CenterMapOnRect(map, layer.Bounds());
    else
        ZoomToRect(map, layer.Bounds());
}

} // namespace

void RegisterSurveyPickets()
{
    MapWindowHooks().ImportPickets = [](MapWindowContext& Window, const TPicketImportRun& Import) {
        const int code = Import.Kind == TPicketFileKind::Csv ? moPicketsCsv : moPicketsTxt;
        MapLayersHost& layers = Window;
        RunConstructionFrame(layers, &Window, code,
                             [&Import](TOperationRun& Run) { ImportPickets(Run, Import); });
    };
}
