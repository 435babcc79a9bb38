/*
 * Copies the plots with a valid cadastral number into the analysis table and gives plots with the
 * same key one colour. AnalysePlots does the whole run in one pass: it reads the number, forms the
 * key, finds or draws the colour and adds the copy with its codes. The writes go through one
 * batch, committed after the loop.
 */
#include "exchange/index/IndexAnalysis.h"

#include "construction/PaletteColors.h"
#include "core/base/Strings.h"
#include "core/layers/WorkLayers.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/RowValues.h"
#include "exchange/index/IndexMapTable.h"

#include <QHash>
#include <functional>

namespace {

void setText(const engine::Fields& Fields, engine::RowValues& Values, const QString& Field,
             const QString& Value)
{
    const int index = Fields.IndexOf(Field);
    if (index > 0 && Fields.Item(index).Type() == engine::FieldType::String)
        Values.Item(index).SetValue(Value.left(Fields.Item(index).Width()));
}

} // namespace

int AnalysePlots(engine::Layer& PlotLayer, const engine::Features& Plots, engine::Layer& Target,
                 const TIndexAnalysisRequest& Request, const std::function<bool()>& Step)
{
    const engine::Fields fields(Target.Columns());
    QHash<QString, qint32> colours;
    engine::LayerWriteBatch batch(Target);
    for (int i = 1; i <= Plots.Count(); ++i) {
        const engine::Feature plot = Plots.Item(i);
        QString number;
        GetFeatureKeyValue(PlotLayer, plot, Request.Field, number);
        number.remove(QLatin1Char(':'));
        if (IsValidCadastralNumber(number)) {
            const QString zone = number.mid(10, 2);
            const QString quarter = number.mid(12, 3);
            // For "1234567890:01:002:0003" the key is "01:002", or "01:000" when zones are built.
            const QString key = zone + QLatin1Char(':') + (Request.Zones ? QStringLiteral("000") : quarter);
            auto colour = colours.constFind(key);
            if (colour == colours.constEnd())
                colour = colours.insert(key, PickPaletteColor());
            engine::Style style = Request.Style;
            style.SetRegionColor(*colour);
            // The style is set on a copy, so the selected plot keeps its own.
            engine::Feature copy = plot;
            copy.SetStyle(style);
            engine::RowValues values(fields);
            setText(fields, values, IndexKoatuuField, number.left(10));
            setText(fields, values, IndexZoneField, zone);
            if (!Request.Zones)
                setText(fields, values, IndexQuarterField, quarter);
            Target.AddFeature(copy, values);
        }
        // Asked for skipped plots too, so the steps match the number of plots.
        if (Step && !Step())
            break;
    }
    // Also reached when Step ends the run, which keeps the copies made until then.
    batch.Commit();
    // Counts keys, not plots: five plots in two quarters give 2.
    return int(colours.size());
}
