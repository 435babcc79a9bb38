#include "cadastre/NumberingVisibility.h"

#include "app/TFormMainMap.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/LabelStates.h"
#include "core/CoordRounding.h"
#include "core/FeatureSnapshots.h"
#include "core/LayerAccess.h"
#include "core/LayerLookup.h"
#include "core/MapGlobal.h"
#include "core/MapXLayer.h"
#include "core/Messages.h"
#include "core/StyleText.h"
#include "core/TFormDialog.h"
#include "core/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/condition/Variables.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString ParentId = QStringLiteral("parent_id");
const QString PtVis = QStringLiteral("pt_vis");
const QString PtName = QStringLiteral("pt_name");
const QString PtX = QStringLiteral("pt_x");
const QString PtY = QStringLiteral("pt_y");
const QString Zero = QStringLiteral("0");

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void ShowOperationFailure(const QString& Text)
{
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: ") + Text);
}

QString Trimmed(const engine::Dataset& Dataset, const engine::Feature& Row, const QString& Field)
{
    return Dataset.Value(Row, Field).trimmed();
}

bool IsShown(const engine::Dataset& Dataset, const engine::Feature& Row)
{
    return CatalogueLogicalText(Dataset.Value(Row, PtVis)) != Zero;
}

// Writes the row's flag, its object as it is.
void WriteFlag(const engine::Dataset& Dataset, engine::Feature& Row, bool Shown)
{
    engine::RowValues values = Dataset.RowValues(Row);
    values.Item(PtVis).SetValue(CatalogueLogicalValue(Shown));
    Row.Update(values);
}

engine::Layer& LayerOf(const engine::Dataset& Dataset)
{
    engine::Layer* layer = Dataset.Layer();
    if (!layer)
        throw engine::MapEngineError(QStringLiteral("Слой нумерации закрыт."));
    return *layer;
}

// The obj_id of every object of the working-set layer Name (none when it is not open).
void CollectWorkSetIds(TFormMainMap& Window, const QString& Name, QSet<QString>& Ids)
{
    TMapXLayer* layer = FindLayerByName(Window.FLayers, Name);
    if (!layer || !layer->Layer)
        return;
    for (const engine::Feature& f : layer->Layer->AllFeatures()) {
        QString id;
        ReadFeatureIdField(Window, *layer, f, id, ObjId);
        if (id != Zero)
            Ids.insert(id);
    }
}

// The working set's flags worked out again against the catalogue's rows (see the header).
void RecomputeWorkSetFlags(TFormMainMap& Window, const engine::Features& Rows, const engine::Dataset& Dataset)
{
    TMapXLayer* catalogue = FindLayerByName(Window.FLayers, QStringLiteral("tohki_cdb"));
    if (!catalogue || !catalogue->Layer)
        return;
    QSet<QString> owners;
    CollectWorkSetIds(Window, QStringLiteral("kvartal"), owners);
    CollectWorkSetIds(Window, QStringLiteral("dilanka"), owners);
    const QString condition =
        PtX + QStringLiteral("=vm_bound_pt_x and ") + PtY + QStringLiteral("=vm_bound_pt_y");
    for (engine::Feature row : Rows) {
        if (!owners.contains(Trimmed(Dataset, row, ParentId)) || IsShown(Dataset, row))
            continue;
        engine::Variables bound;
        bound.AddValue(QStringLiteral("vm_bound_pt_x"), Trimmed(Dataset, row, PtX));
        bound.AddValue(QStringLiteral("vm_bound_pt_y"), Trimmed(Dataset, row, PtY));
        if (catalogue->Layer->Search(condition, bound).Count() >= 2)
            WriteFlag(Dataset, row, true);
    }
    // A point shown by an earlier row is hidden in every later row.
    QSet<QPair<QString, QString>> shownPoints;
    for (engine::Feature row : Rows) {
        const QPair<QString, QString> point(Trimmed(Dataset, row, PtX), Trimmed(Dataset, row, PtY));
        if (!IsShown(Dataset, row))
            continue;
        if (shownPoints.contains(point))
            WriteFlag(Dataset, row, false);
        else
            shownPoints.insert(point);
    }
}

engine::Point CutPoint(const engine::Feature& Object)
{
    const engine::Point p = Object.Point();
    return engine::Point(TruncCoord(p.X), TruncCoord(p.Y));
}

// The row's object made to match its flag.
void MatchObject(TFormMainMap& Window, engine::Layer& Layer, const engine::Dataset& Dataset, int Key)
{
    engine::Feature row = Layer.GetFeatureByID(Key);
    const bool shown = IsShown(Dataset, row);
    const QString name = Trimmed(Dataset, row, PtName);
    engine::FeatureFactory& factory = Window.Map().FeatureFactory();
    if (shown && row.Type() == engine::FeatureType::Symbol) {
        engine::Style style;
        CopyStyleScaled(NumericFontStyle, style, Window.DistancePerCm());
        const engine::Feature text = factory.CreateText(CutPoint(row), name, 5, style);
        Layer.UpdateFeature(row, &text);
    } else if (shown && row.Type() == engine::FeatureType::Text && row.Caption() != name) {
        row.SetCaption(name);
        Layer.UpdateFeature(row);
    } else if (!shown && row.Type() == engine::FeatureType::Text) {
        const engine::Feature point = factory.CreateSymbol(CutPoint(row), RememberedParams.InvisibleStyle);
        Layer.UpdateFeature(row, &point);
    }
}

} // namespace

bool ApplyNumberingVisibility(TFormMainMap& Window, const engine::Features& Rows,
                              const engine::Dataset& Dataset, bool Recompute)
{
    try {
        if (Rows.IsEmpty())
            return true;
        engine::Layer& layer = LayerOf(Dataset);
        if (Recompute)
            RecomputeWorkSetFlags(Window, Rows, Dataset);
        for (const engine::Feature& row : Rows)
            MatchObject(Window, layer, Dataset, row.FeatureKey());
    } catch (const std::exception& e) {
        ShowOperationFailure(QStringLiteral("Применение видимости нумерации для объекта(ов).\r") +
                             ErrorText(e));
        return false;
    }
    return true;
}

bool RestoreNumberingLabels(TFormMainMap& Window, const QStringList& PlotIds, const QStringList& States)
{
    TMapXLayer* layer = FindLayerByName(Window.FLayers, QStringLiteral("tohki"));
    if (!layer || !layer->Layer)
        return false;
    engine::Dataset* dataset = layer->GetDataset();
    if (!dataset)
        return true;
    engine::Map& map = Window.Map();
    TLayerAccess access(*layer->Layer, 1);
    for (int i = 0; i < PlotIds.size(); ++i) {
        // A plot that fails is left as far as it came; the next plot follows.
        try {
            const QList<TLabelState> items = ParseLabelStates(States.value(i));
            const engine::Features rows = FindObjectsById(*layer, ParentId, PlotIds.at(i));
            const int m = std::min(rows.Count(), int(items.size()));
            engine::Features shown(layer->Layer);
            for (int k = 1; k <= m; ++k) {
                engine::Feature row = rows.Item(k);
                if (IsShown(*dataset, row))
                    continue;
                WriteFlag(*dataset, row, true);
                shown.Add(row);
            }
            ApplyNumberingVisibility(Window, shown, *dataset, true);
            for (int k = 1; k <= m; ++k) {
                engine::Feature object = layer->Layer->GetFeatureByID(rows.Item(k).FeatureKey());
                if (!ApplyLabelState(object, map, items.at(k - 1), false))
                    continue;
                layer->Layer->UpdateFeature(object);
            }
        } catch (const std::exception&) {
        }
    }
    return true;
}
