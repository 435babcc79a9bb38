/*
 * Resolves "table!field" items against the data layers of the open map windows. EvalDbField splits
 * the item, takes the first window whose layer has both the table and the field, and hands that
 * layer to fieldValues, which reads the listed or selected features. FillDbFieldCombo builds items
 * in the same form for a combo box, and FindDbLayer finds the window, layer and map behind an
 * item's table part. Names are compared without case in EvalDbField.
 */
#include "templates/evaluators/TemplateFieldEvaluators.h"

#include "core/base/Strings.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Selection.h"
#include "templates/expressions/DbFieldMessages.h"
#include "templates/host/ReportsHost.h"

#include <QComboBox>

#include <exception>

namespace {

const QChar Bang = QLatin1Char('!');
constexpr TLayerFilter DataLayers = lfNoCosmetic | lfWithData;

// "Roads!Name!x" gives "Roads"; an item without "!" is a table name as a whole, which lets
// FindDbLayer take a bare name.
QString tableOf(const QString& Item)
{
    const qsizetype bang = Item.indexOf(Bang);
    return bang < 0 ? Item : Item.left(bang);
}

// "Roads!Name!x" gives "Name": a second "!" ends the field and what follows is ignored. Without
// any "!" the field is empty.
QString fieldOf(const QString& Item)
{
    const qsizetype bang = Item.indexOf(Bang);
    if (bang < 0)
        return QString();
    const qsizetype next = Item.indexOf(Bang, bang + 1);
    return next < 0 ? Item.mid(bang + 1) : Item.mid(bang + 1, next - bang - 1);
}

QString valueAt(const engine::Dataset& Data, const engine::Feature& Feature, const QString& Field)
{
    // A value that cannot be read becomes an empty text here, so one failing feature does not end
    // the whole list.
    try {
        return Data.Value(Feature, Field);
    } catch (const std::exception&) {
        return QString();
    }
}

// The field's values at the listed positions among all features, or of the selected features.
QString fieldValues(const TMapXLayer& Layer, const QString& Field, const QString& Rows)
{
    const engine::Dataset* data = Layer.GetDataset();
    if (!data)
        return QString();
    TDinArray rows;
    int count = 0;
    SplitNonEmpty(Rows, QStringLiteral(","), rows, count);
    QStringList values;
    // A list without any entry means the selection, not an empty result.
    if (count > 0) {
        const engine::Features all = Layer.Layer->AllFeatures();
        for (int i = 0; i < count; ++i) {
            const QString entry = rows.at(i).trimmed();
            // Positions count from 1. Text that is no integer becomes 0 and so falls out of range;
            // with ten features "2,x,99" gives the second value and two empty ones, which keeps
            // each result at the place of its entry.
            const int n = IsIntegerText(entry) ? IntFromText(entry) : 0;
            values << (n >= 1 && n <= all.Count() ? valueAt(*data, all.Item(n), Field) : QString());
        }
    } else {
        const engine::Selection& selection = Layer.Layer->Selection();
        for (int i = 1; i <= selection.Count(); ++i)
            values << valueAt(*data, selection.Item(i), Field);
    }
    return values.join(QLatin1Char('\r'));
}

} // namespace

QString EvalDbField(ReportsHost& Host, const QString& Body, const QString& Rows)
{
    const QString table = tableOf(Body), field = fieldOf(Body);
    if (table.isEmpty() || field.isEmpty())
        return QString();
    // Tells a table that is in no window, which gives an empty text silently, from an open table
    // without the field, which is reported after all windows were tried.
    bool tableOpen = false;
    try {
        for (ReportsMapWindow* window : Host.MapWindows()) {
            MapLayersHost& layers = window->Layers();
            for (const QString& name : ListMapLayers(&layers.Map(), layers.LayerRecords(), DataLayers)) {
                if (name.compare(table, Qt::CaseInsensitive) != 0)
                    continue;
                tableOpen = true;
                TMapXLayer* layer = layers.FindLayer(name);
                const QStringList fields = ListLayerFields(layer, false, false);
                const auto it = std::find_if(fields.begin(), fields.end(), [&](const QString& f) {
                    return f.compare(field, Qt::CaseInsensitive) == 0;
                });
                // The field goes on in the layer's own spelling, not in that of the item.
                if (it != fields.end())
                    return fieldValues(*layer, *it, Rows);
                break; // the next window may hold the table with the field
            }
        }
    } catch (const std::exception&) {
        return QString();
    }
    if (tableOpen)
        TellMissingDbField(table, field);
    return QString();
}

void FillDbFieldCombo(ReportsHost& Host, QComboBox* Combo)
{
    if (!Combo)
        return;
    for (ReportsMapWindow* window : Host.MapWindows()) {
        MapLayersHost& layers = window->Layers();
        for (const QString& name : ListMapLayers(&layers.Map(), layers.LayerRecords(), DataLayers)) {
            const QStringList fields = ListLayerFields(layers.FindLayer(name), false, false);
            // The first field stands for the whole layer: when it is already in the combo box, as
            // with a layer of the same name in an earlier window, none of the layer's fields are
            // added. Items already in the box are kept.
            if (fields.isEmpty() || Combo->findText(name + Bang + fields.first(), Qt::MatchExactly) >= 0)
                continue;
            for (const QString& f : fields)
                Combo->addItem(name + Bang + f);
        }
    }
}

bool FindDbLayer(ReportsHost& Host, const QString& Item, ReportsMapWindow*& Form, TMapXLayer*& Layer,
                 engine::MapView*& Map)
{
    // The results are cleared first, so they are all null whenever false is returned.
    Form = nullptr;
    Layer = nullptr;
    Map = nullptr;
    const QString table = tableOf(Item);
    if (table.isEmpty())
        return false;
    for (ReportsMapWindow* window : Host.MapWindows()) {
        TMapXLayer* layer = window->Layers().FindLayer(table);
        if (layer && LayerFitsKind(layer, 8)) {
            Form = window;
            Layer = layer;
            Map = &window->View();
            return true;
        }
    }
    return false;
}
