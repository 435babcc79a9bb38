/*
 * Writes one item (area, summed area, perimeter or a catalogue text) for the objects selected in
 * the active map window. EvalObjectItem turns the name into an item number, walks the listed
 * layers and their selections, and either joins a text for each object with carriage returns or
 * keeps a running sum. Without an active map window the text is empty, and a std::exception ends
 * the walk quietly.
 */
#include "templates/evaluators/TemplateFieldEvaluators.h"

#include "core/base/Strings.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Selection.h"
#include "templates/host/ReportsHost.h"
#include "templates/names/InfoItems.h"
#include "templates/reports/PlotAttributeText.h"
#include "templates/reports/PlotCatalogue.h"

#include <exception>

namespace {

// The items of the selected objects.
enum class TObjectItem : int {
    Area = 1,
    AreaSum = 2,
    Perimeter = 3,
    CoordinateCatalogue = 4,
    DirectionCatalogue = 5,
    LengthCatalogue = 6,
};

QString measure(const engine::Feature& F, int Kind)
{
    QString text;
    GetFeatureMeasureText(F, Kind, text);
    return text;
}

// The text of one selected object for the items written object by object; "" for the others.
QString objectText(TObjectItem Item, const engine::Feature& F)
{
    switch (Item) {
    case TObjectItem::Area:
        // The measure kind passed here is not the item's own number: Perimeter is item 3 but kind
        // 2.
        return measure(F, 1);
    case TObjectItem::Perimeter:
        return measure(F, 2);
    case TObjectItem::CoordinateCatalogue:
        return PlotCatalogueText(F, nullptr, 104);
    case TObjectItem::DirectionCatalogue:
        return PlotCatalogueText(F, nullptr, 105);
    case TObjectItem::LengthCatalogue:
        return PlotCatalogueText(F, nullptr, 107);
    default:
        return QString();
    }
}

bool writtenPerObject(TObjectItem Item)
{
    // Lists the items that objectText answers; a new item written object by object must be added
    // in both, or the loop skips it.
    return Item == TObjectItem::Area || Item == TObjectItem::Perimeter ||
           Item == TObjectItem::CoordinateCatalogue || Item == TObjectItem::DirectionCatalogue ||
           Item == TObjectItem::LengthCatalogue;
}

} // namespace

QString EvalObjectItem(ReportsHost& Host, const QString& Name, const QString& /*Rows*/)
{
    ReportsMapWindow* window = Host.ActiveMapWindow();
    if (!window)
        return QString();
    MapLayersHost& host = window->Layers();
    const auto item = static_cast<TObjectItem>(ShortInfoItemFromName(Name, 0));
    QString result;
    try {
        const QStringList layers = ListMapLayers(&host.Map(), host.LayerRecords(), lfNormal | lfSelected);
        double sum = 0;
        for (qsizetype l = 0; l < layers.size(); ++l) {
            TMapXLayer* layer = FindLayerByName(host.LayerRecords(), layers.at(l));
            const engine::Selection& selection = layer->Layer->Selection();
            const int n = selection.Count();
            for (int i = 1; i <= n; ++i) {
                const engine::Feature f = selection.Item(i);
                if (item == TObjectItem::AreaSum) {
                    // The sum is built from the area texts, so rounding in them carries into it;
                    // result is overwritten, not appended, and holds the total so far.
                    sum += TextNumber(measure(f, 1));
                    result = FloatToStrFixed(4, sum);
                } else if (writtenPerObject(item)) {
                    result += objectText(item, f);
                    if (i < n)
                        result += QLatin1Char('\r');
                }
            }
            // With objects a and b in one layer and c in the next, the text is a, return, b,
            // return, c.
            if (l < layers.size() - 1)
                result += QLatin1Char('\r');
        }
    } catch (const std::exception&) {
    }
    // After an exception this is the text gathered up to that point.
    return result;
}
