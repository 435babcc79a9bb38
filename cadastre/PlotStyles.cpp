/*
 * Selects and restyles the objects that belong to one plot, group by group. The Groups table
 * drives two passes: the first takes a sample style for each group and fills the slots shown in
 * the dialog, the second applies the edited slots. Both passes find their objects through
 * GroupObjects, which works from the layer, suffix and ids that FindPlot put into TPlot. Slots are
 * indexed by the group's enum value, so the order of Groups affects only the order of work.
 */
#include "cadastre/PlotStyles.h"

#include "cadastre/CadastreToolDialogs.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

namespace {

// How a group's style reaches its objects.
enum class TApply { Whole, WholeKeepRotation, TextPart };

// One row describes a group completely: where its objects are, which of them serves as sample and
// how much of the style they take. SetPlotStyles has no branches for single groups, so a change of
// behaviour normally belongs in this table.
struct TGroupSpec {
    TPlotStyleGroup Group;
    const char* Table; // the short name, before the suffix; none for the plot itself
    bool TextSample;   // the sample is the first text object found
    TApply Apply;
};

// The chosen in the order they are prepared and applied.
const TGroupSpec Groups[] = {
    {psPlot, nullptr, false, TApply::Whole},        {psQuarter, "kvartal", false, TApply::Whole},
    {psLandUses, "ugodie", false, TApply::Whole},   {psRestrictions, "ogranichenie", false, TApply::Whole},
    {psNumbering, "tohki", true, TApply::TextPart}, {psLengths, "dliny", false, TApply::WholeKeepRotation},
    {psNodes, "uzly", false, TApply::Whole},        {psLetters, "smezhiniki", true, TApply::TextPart},
};

// Style part of CopyStylePart that holds the text members.
constexpr int TextStylePart = 3;

// The suffix keeps the related tables in the same set as the plot: "uzly" becomes "uzly_cdb" for a
// catalogue plot and stays "uzly" for one of the working set.
struct TPlot {
    TMapXLayer* Layer = nullptr;
    engine::Feature Feature;
    QString Suffix;
    QString ObjId;
    QString ParentId;
};

// The group's table in the window, nullptr when it is not open.
TMapXLayer* GroupLayer(MapLayersHost& Layers, const TGroupSpec& Spec, const TPlot& Plot)
{
    if (!Spec.Table)
        return Plot.Layer;
    TMapXLayer* layer = Layers.FindLayer(QString::fromLatin1(Spec.Table) + Plot.Suffix);
    return layer && layer->Layer ? layer : nullptr;
}

// The group's objects, in search order; none when its table is not open (or, for the quarter, the
// plot has none).
QList<engine::Feature> GroupObjects(MapLayersHost& Layers, const TGroupSpec& Spec, const TPlot& Plot,
                                    TMapXLayer*& Layer)
{
    // Layer is an output and is set even when the list comes back empty. It is null only together
    // with an empty list, so callers may use it inside a loop over the result.
    Layer = GroupLayer(Layers, Spec, Plot);
    if (!Layer)
        return {};
    if (Spec.Group == psPlot)
        return {Plot.Feature};
    TIdCondition condition;
    // The quarter lies above the plot and is found by the plot's parent_id. The other groups lie
    // below it and are found by their own parent_id.
    if (Spec.Group == psQuarter) {
        if (Plot.ParentId == QStringLiteral("0"))
            return {};
        BuildOrCondition({Plot.ParentId}, QStringLiteral("obj_id"), condition);
    } else {
        BuildOrCondition({Plot.ObjId}, QStringLiteral("parent_id"), condition);
    }
    if (condition.IsEmpty())
        return {};
    // The adjoiner table holds other rows of the plot too, so the search is narrowed to the two
    // letter relations. Both forms of the condition get the same addition to stay in step.
    if (Spec.Group == psLetters) {
        const QString letters = QStringLiteral(" AND (parent_rel=\"le1\" OR parent_rel=\"le2\")");
        condition.Condition += letters;
        condition.Text += letters;
    }
    const engine::Features found = SearchIdCondition(*Layer, condition);
    QList<engine::Feature> objects;
    for (int i = 1; i <= found.Count(); ++i)
        objects << found.Item(i);
    return objects;
}

// The checks with their warnings; false when one failed.
bool FindPlot(MapLayersHost& Layers, TPlot& Plot)
{
    TMapXLayer* layer = FindSelectionLayer(Layers.LayerRecords(), Layers.Map());
    const engine::Features selected =
        layer && layer->Layer ? layer->Layer->Selection().Clone() : engine::Features();
    if (!layer || !layer->Layer || selected.Count() == 0) {
        ShowWarning(QStringLiteral("Выделите участок из кадастрового каталога."));
        return false;
    }
    if (layer->WorkTableName() != QStringLiteral("dilanka")) {
        ShowWarning(QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\"."));
        return false;
    }
    Plot.Suffix = layer->IsCatalogue ? QStringLiteral("_cdb") : QString();
    CatalogueSuffix = Plot.Suffix;
    if (layer->ReadOnly) {
        ShowWarning(QStringLiteral("Слой \"") + layer->Name + QStringLiteral("\" открыт для чтения."));
        return false;
    }
    Plot.Layer = layer;
    // With several plots selected, only the first is worked on.
    Plot.Feature = selected.Item(1);
    ReadFeatureIdField(*layer, Plot.Feature, Plot.ObjId, QStringLiteral("obj_id"));
    if (Plot.ObjId == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не определен как кадастровый."));
        return false;
    }
    ReadFeatureIdField(*layer, Plot.Feature, Plot.ParentId, QStringLiteral("parent_id"));
    return true;
}

// The rotation is read before the style is overwritten. A length label turned by 30 that receives
// a slot with rotation 0 still ends at 30, while a group with TApply::Whole takes the slot's
// rotation. With TextPart the members outside the text part stay the object's own.
void Restyle(engine::Feature& Object, const engine::Style& Slot, TApply Apply)
{
    engine::Style style = Object.Style();
    const int rotation = style.TextRotation();
    if (Apply == TApply::TextPart)
        CopyStylePart(Slot, style, TextStylePart);
    else
        style = Slot;
    if (Apply != TApply::Whole)
        style.SetTextRotation(rotation);
    Object.SetStyle(style);
    Object.Update();
}

} // namespace

void SetPlotStyles(MapLayersHost& Layers)
{
    LastMessage.clear();
    TPlot plot;
    if (!FindPlot(Layers, plot))
        return;

    TPlotStyleSlots chosen;
    for (const TGroupSpec& spec : Groups) {
        TPlotStyleSlot& slot = chosen[size_t(spec.Group)];
        // A group in which no sample is found shows the current style and isn't enabled here.
        slot.Style = CurrentStyle;
        TMapXLayer* layer = nullptr;
        for (const engine::Feature& object : GroupObjects(Layers, spec, plot, layer)) {
            if (spec.TextSample && object.Type() != engine::FeatureType::Text)
                continue;
            slot.Style = object.Style();
            slot.Enabled = true;
            break;
        }
        // The sample's own angle would mean nothing for the whole group, so the dialog starts from
        // 0. Restyle gives these objects their own rotation back.
        if (slot.Enabled && (spec.TextSample || spec.Apply == TApply::WholeKeepRotation))
            slot.Style.SetTextRotation(0);
    }
    // The dialog edits the slots in place. When none is installed or it returns false, the
    // function ends before anything on the map has changed.
    const auto& dialog = CadastreToolDialogs().EditPlotStyles;
    if (!dialog || !dialog(chosen))
        return;

    bool selected = false;
    {
        TLayersUpdateGuard bracket(Layers);
        for (const TGroupSpec& spec : Groups) {
            const TPlotStyleSlot& slot = chosen[size_t(spec.Group)];
            if (!slot.Enabled || !(slot.Select || slot.Restyle))
                continue;
            TMapXLayer* layer = nullptr;
            // The objects are searched for again, because the first pass kept only a style from
            // each group.
            for (engine::Feature object : GroupObjects(Layers, spec, plot, layer)) {
                if (slot.Select) {
                    if (!selected)
                        Layers.Map().Layers().ClearSelection();
                    layer->Layer->Selection().Add(object);
                    selected = true;
                }
                if (slot.Restyle)
                    Restyle(object, slot.Style, spec.Apply);
            }
        }
        bracket.Finish();
    }
    // The window is told once, after the bracket is finished, and not at all when the run only
    // restyled.
    if (selected)
        Layers.SelectionChanged();
}
