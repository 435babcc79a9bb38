/*
 * Reads number fields from catalogue rows and turns them into searches, with "0" as the common
 * answer for no usable number. BuildOrCondition collects checked numbers as bound values,
 * SearchIdCondition runs them, and the child and by-id searches are built on these two. The
 * selection functions stack in the same way: PlotSelectionLayer settles the layer and the global
 * CatalogueSuffix, SelectedPlotIds reads the rows, and SelectedPlotsForRun joins both with the
 * warnings.
 */
#include "cadastre/CatalogueQueries.h"

#include "cadastre/CatalogueSchema.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Selection.h"

#include <stdexcept>

namespace {

const QString Zero = QStringLiteral("0");
// Bound names start so that no column of a catalogue table can hide them.
const QString BoundPrefix = QStringLiteral("vm_bound_id_");

} // namespace

QString FeatureIdField(const TMapXLayer& Layer, const engine::Feature& Feature, const QString& FieldName)
{
    QString value;
    ReadFeatureIdField(Layer, Feature, value, FieldName);
    return value;
}

void ReadFeatureIdField(const TMapXLayer& Layer, const engine::Feature& Feature, QString& Value,
                        const QString& FieldName)
{
    // Set before anything can return or throw, so a missing field does not leave the caller's
    // earlier text in Value.
    Value = Zero;
    try {
        const engine::Dataset* dataset = Layer.GetDataset();
        if (!dataset || !DatasetHasField(*dataset, FieldName))
            return;
        const QString text = dataset->Value(Feature, FieldName).trimmed();
        // The trimmed text is what is returned: " 15 " gives "15", while "12a" leaves "0".
        if (IsIntegerText(text))
            Value = text;
    } catch (const std::exception&) {
        Value = Zero;
    }
}

// For obj_id and the values "12", "x", "15", Condition becomes "obj_id=vm_bound_id_1 OR
// obj_id=vm_bound_id_2" and Text "obj_id=12 OR obj_id=15"; "x" is skipped and uses up no number.
void BuildOrCondition(const QStringList& Values, const QString& FieldName, TIdCondition& Condition)
{
    for (const QString& raw : Values) {
        const QString value = raw.trimmed();
        if (!IsIntegerText(value))
            continue;
        // Numbering goes on from the values already bound, so a second call on the same condition
        // does not reuse a name.
        const QString name = BoundPrefix + QString::number(Condition.Variables.Count() + 1);
        Condition.Variables.AddValue(name, value.toLongLong());
        const QString joint = Condition.Condition.isEmpty() ? QString() : QStringLiteral(" OR ");
        Condition.Condition += joint + FieldName + QLatin1Char('=') + name;
        Condition.Text += (Condition.Text.isEmpty() ? QString() : QStringLiteral(" OR ")) + FieldName +
                          QLatin1Char('=') + value;
    }
}

void JoinIds(const QStringList& List, QString& Text)
{
    Text = List.join(QLatin1Char(','));
}

engine::Features SearchIdCondition(TMapXLayer& Layer, const TIdCondition& Condition)
{
    // Layer.Layer must not be null here, and an empty condition is passed on as it is; callers
    // test for both.
    return Layer.Layer->Search(Condition.Condition, Condition.Variables);
}

void FindChildObjects(const engine::Feature& Feature, const engine::Dataset& Dataset, engine::Features& Found,
                      TMapXLayer& ChildLayer)
{
    try {
        // Thrown to reach the handler below, so that a missing layer, a bad number and an engine
        // error share one way out.
        if (!ChildLayer.Layer)
            throw std::runtime_error("no layer");
        const QString text = Dataset.Value(Feature, QStringLiteral("obj_id")).trimmed();
        // BuildOrCondition would skip such a text silently and leave an empty condition to be
        // searched.
        if (!IsIntegerText(text))
            throw std::runtime_error("not a number");
        TIdCondition condition;
        BuildOrCondition({text}, QStringLiteral("parent_id"), condition);
        Found = SearchIdCondition(ChildLayer, condition);
    } catch (const std::exception&) {
        // Without an engine layer there is nothing to ask for an empty collection, so a default
        // one is used.
        Found = ChildLayer.Layer ? ChildLayer.Layer->NoFeatures() : engine::Features();
    }
}

engine::Features FindObjectsById(TMapXLayer& Layer, const QString& Field, const QString& Id)
{
    TIdCondition condition;
    BuildOrCondition({Id}, Field, condition);
    // Empty exactly when Id was not an integer text, as it is the one value passed in.
    if (condition.IsEmpty())
        return Layer.Layer->NoFeatures();
    return SearchIdCondition(Layer, condition);
}

TMapXLayer* PlotSelectionLayer(MapLayersHost& Layers, const QString& NothingSelected)
{
    const QString name = Layers.SelectionLayerName();
    if (IsNoLayer(name)) {
        ShowWarning(NothingSelected);
        return nullptr;
    }
    TMapXLayer* layer = Layers.FindLayer(name);
    if (!layer || !layer->Layer || layer->WorkTableName() != QStringLiteral("dilanka")) {
        ShowWarning(QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\"."));
        return nullptr;
    }
    // Changes state shared with the rest of the program. It is set only on success, so a refused
    // selection leaves the earlier suffix in force.
    CatalogueSuffix = layer->IsCatalogue ? QStringLiteral("_cdb") : QString();
    return layer;
}

std::optional<TSelectedPlots> SelectedPlotsForRun(MapLayersHost& Layers, const QString& NothingSelected,
                                                  const QString& SomeLeftOut)
{
    TSelectedPlots plots;
    // PlotSelectionLayer has already shown its warning when it returns nullptr, so none is added
    // here.
    plots.Layer = PlotSelectionLayer(Layers, NothingSelected);
    if (!plots.Layer)
        return std::nullopt;
    if (plots.Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + plots.Layer->Name + QStringLiteral("\" открыт для чтения."));
        return std::nullopt;
    }
    // Left-out objects do not stop the run; an empty list does. When every selected object is left
    // out, both warnings appear in turn.
    if (!SelectedPlotIds(*plots.Layer, plots.Ids, plots.Features))
        ShowWarning(SomeLeftOut);
    if (plots.Ids.isEmpty()) {
        ShowWarning(QStringLiteral("Среди выделенных нет правильных кадастровых участков."));
        return std::nullopt;
    }
    return plots;
}

bool SelectedPlotIds(TMapXLayer& Plots, QStringList& Ids, QList<engine::Feature>& Features)
{
    bool all = true;
    const engine::Selection& selection = Plots.Layer->Selection();
    // Selection items are counted from 1, up to and including Count.
    for (int i = 1; i <= selection.Count(); ++i) {
        const engine::Feature f = selection.Item(i);
        QString id;
        ReadFeatureIdField(Plots, f, id, QStringLiteral("obj_id"));
        if (id == QStringLiteral("0")) {
            all = false;
            continue;
        }
        // Both lists grow together, so the same index means the same plot in each. They are
        // appended to, not cleared first.
        Ids << id;
        Features << f;
    }
    return all;
}
