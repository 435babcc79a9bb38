/*
 * Reads, changes and restores how the labels, border and leader line of an adjoining owner appear
 * on the map. An owner's rows are found by obj_id and sorted into parts by parent_rel; whether a
 * part is hidden isn't stored but read from its object, since a hidden label is a symbol and a
 * hidden border or leader has zero styles. The dialog function prefills its choices from the query
 * when there is one owner, then applies the answer to the owners in turn. The two restoring
 * functions work without a dialog, putting saved label states back on letters and lengths and
 * passing over owners or plots that fail.
 */
#include "cadastre/AdjoinerLabels.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/LabelStates.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Style.h"

#include <array>

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString ParentId = QStringLiteral("parent_id");
const QString ParentRel = QStringLiteral("parent_rel");

// The values are also the indexes of ChoiceItems in the combo boxes, so the two must keep the same
// order.
enum TChoice { ChoiceKeep = 0, ChoiceHide = 1, ChoiceShow = 2 };

// The parts of an owner in the order of the dialog's fields B0 to B4.
enum class TPart { First, Second, Name, Border, Leader, Other };

TPart PartOf(const engine::Dataset& Dataset, const engine::Feature& Row)
{
    // Case and outer blanks don't matter, so " LE1 " is the first letter too. An unknown code
    // becomes Other, which is neither queried nor changed.
    const QString code = Dataset.Value(Row, ParentRel).trimmed().toLower();
    if (code == QStringLiteral("le1"))
        return TPart::First;
    if (code == QStringLiteral("le2"))
        return TPart::Second;
    if (code == QStringLiteral("nam"))
        return TPart::Name;
    if (code == QStringLiteral("brd"))
        return TPart::Border;
    if (code == QStringLiteral("lin"))
        return TPart::Leader;
    return TPart::Other;
}

// The counterpart of ChangePart: what that function writes to hide a part must be recognised here,
// or the part could not be shown again.
bool IsHidden(TPart Part, const engine::Feature& Row)
{
    const engine::Style style = Row.Style();
    switch (Part) {
    case TPart::Border:
        // Both styles must be zero; a border that has kept either its fill or its outline counts
        // as shown.
        return style.RegionPattern() == 0 && style.RegionBorderStyle() == 0;
    case TPart::Leader:
        return style.LineStyle() == 0;
    default:
        return Row.Type() == engine::FeatureType::Symbol;
    }
}

// The row field whose text a shown label carries.
QString TextField(TPart Part)
{
    switch (Part) {
    case TPart::First:
        return QStringLiteral("L_1");
    case TPart::Second:
        return QStringLiteral("L_2");
    default:
        return QStringLiteral("name");
    }
}

// Throws instead of returning null, so the callers' catch blocks deal with a layer without data as
// with other engine errors.
engine::Dataset& DatasetOf(TMapXLayer& Layer)
{
    engine::Dataset* dataset = Layer.GetDataset();
    if (!dataset)
        throw engine::MapEngineError(QStringLiteral("Слой \"") + Layer.Name +
                                     QStringLiteral("\" не имеет данных."));
    return *dataset;
}

// Used in both directions, from text to symbol and back, so the replacement is placed at the
// object's own point with its coordinates cut.
engine::Point CutPoint(const engine::Feature& Object)
{
    const engine::Point p = Object.Point();
    return engine::Point(TruncCoord(p.X), TruncCoord(p.Y));
}

// Shows or hides one part; false when it was in the wanted state already.
bool ChangePart(MapLayersHost& Window, engine::Layer& Layer, const engine::Dataset& Dataset,
                engine::Feature& Row, TPart Part, int Choice)
{
    const bool hidden = IsHidden(Part, Row);
    // ChoiceKeep matches neither case and ends here. Without this test a label already shown would
    // be rebuilt from its field, with the standard size and style.
    if (!((Choice == ChoiceShow && hidden) || (Choice == ChoiceHide && !hidden)))
        return false;
    const bool show = Choice == ChoiceShow;
    engine::FeatureFactory& factory = Window.Map().FeatureFactory();
    switch (Part) {
    case TPart::Border: {
        engine::Style style = Row.Style();
        // The style starts as a copy of the row's own, so its other properties survive. Hiding
        // overwrites these two values with 0, so showing has to take them from the settings.
        style.SetRegionPattern(show ? CadastreSettings.AdjoinBorderStyle.RegionPattern() : 0);
        style.SetRegionBorderStyle(show ? CadastreSettings.AdjoinBorderStyle.RegionBorderStyle() : 0);
        Row.SetStyle(style);
        Layer.UpdateFeature(Row);
        return true;
    }
    case TPart::Leader: {
        engine::Style style = Row.Style();
        style.SetLineStyle(show ? CadastreSettings.AdjoinBorderStyle.LineStyle() : 0);
        Row.SetStyle(style);
        Layer.UpdateFeature(Row);
        return true;
    }
    default:
        break;
    }
    if (show) {
        engine::Style style;
        CopyStyleScaled(CadastreSettings.AdjoinBorderStyle, style, Window.DistancePerCm());
        // A hidden label is just a symbol, so the wording comes from the row: part le1 takes the
        // field L_1, le2 takes L_2 and nam takes name.
        const engine::Feature text =
            factory.CreateText(CutPoint(Row), Dataset.Value(Row, TextField(Part)).trimmed(), 5, style);
        Layer.UpdateFeature(Row, &text);
    } else {
        const engine::Feature point = factory.CreateSymbol(CutPoint(Row), CadastreParams.InvisibleStyle);
        Layer.UpdateFeature(Row, &point);
    }
    return true;
}

const QStringList ChoiceItems = {QStringLiteral("Не изменять"), QStringLiteral("Нет"),
                                 QStringLiteral("Показывать")};

} // namespace

// Sets the arguments of the parts it finds and leaves the others as they were, so the caller must
// initialise them. If two rows have the same part, the later one decides. After an error some
// arguments may already be set.
bool QueryAdjoinerLabels(MapLayersHost& /*Window*/, TMapXLayer& Layer, const QString& OwnerId, int& First,
                         int& Second, int& Name, int& Border, int& Leader)
{
    try {
        const engine::Dataset& dataset = DatasetOf(Layer);
        for (const engine::Feature& row : FindObjectsById(Layer, ObjId, OwnerId)) {
            const TPart part = PartOf(dataset, row);
            const int state = IsHidden(part, row) ? ChoiceHide : ChoiceShow;
            switch (part) {
            case TPart::First:
                First = state;
                break;
            case TPart::Second:
                Second = state;
                break;
            case TPart::Name:
                Name = state;
                break;
            case TPart::Border:
                Border = state;
                break;
            case TPart::Leader:
                Leader = state;
                break;
            case TPart::Other:
                break;
            }
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Запрос подписей для смежника с ID=") +
                                                OwnerId + QStringLiteral(".\r") +
                                                QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool ApplyAdjoinerLabels(MapLayersHost& Window, TMapXLayer& Layer, const QString& OwnerId, int First,
                         int Second, int Name, int Border, int Leader)
{
    try {
        const engine::Dataset& dataset = DatasetOf(Layer);
        // Indexed by TPart, so the order must follow that enum. Other has the value 5, past the
        // end of the array, and is therefore excluded before the lookup.
        const std::array<int, 5> choices = {First, Second, Name, Border, Leader};
        for (engine::Feature row : FindObjectsById(Layer, ObjId, OwnerId)) {
            const TPart part = PartOf(dataset, row);
            if (part != TPart::Other)
                ChangePart(Window, *Layer.Layer, dataset, row, part, choices[size_t(part)]);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Применение видимости подписей для смежника с ID=") + OwnerId +
                      QStringLiteral(".\r") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool EditAdjoinerLabelsVisibility(MapLayersHost& Window, const QStringList& OwnerIds,
                                  const TMapXFeaturesList& Features)
{
    QString source;
    // The layer of the first feature decides which table is edited: a name containing "_cdb", in
    // either case, leads to smezhiniki_cdb. Without features it is smezhiniki.
    if (Features.Count() > 0)
        if (const engine::Layer* layer = Features.Items.first().Layer())
            source = layer->Name().toLower();
    const QString name = source.contains(QStringLiteral("_cdb")) ? QStringLiteral("smezhiniki_cdb")
                                                                 : QStringLiteral("smezhiniki");
    TMapXLayer* layer = Window.FindLayer(name);
    if (!layer || !layer->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + name + QStringLiteral("\" не загружен."));
        return false;
    }
    // With several owners the choices stay at ChoiceKeep, since their present states may differ;
    // pressing OK then changes nothing that the user hasn't set.
    std::array<int, 5> choices = {ChoiceKeep, ChoiceKeep, ChoiceKeep, ChoiceKeep, ChoiceKeep};
    if (OwnerIds.size() == 1) {
        // Lives just for the query and is gone before the dialog opens.
        TLayerAccess access(*layer->Layer, 0);
        QueryAdjoinerLabels(Window, *layer, OwnerIds.first(), choices[0], choices[1], choices[2], choices[3],
                            choices[4]);
    }
    static const char* const captions[] = {
        "Буква первая:", "Буква вторая:", "Название смежника:", "Граница:", "Линия выноса (если есть):"};
    TFormDialog& d = *FormDialog;
    // The dialog object is shared, so it is emptied before this form's fields are added.
    d.Clear();
    d.SetCaption(QStringLiteral("Подписи смежника(ов)"));
    for (int i = 0; i < 5; ++i) {
        const QString field = QStringLiteral("B%1").arg(i);
        d.AddField(dfCombo, QString::fromUtf8(captions[i]), field, QString(), true, true, 300);
        d.AddComboItems(field, ChoiceItems);
        d.SetComboIndex(field, choices[size_t(i)]);
    }
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    for (int i = 0; i < 5; ++i) {
        const int index = d.FieldItemIndex(QStringLiteral("B%1").arg(i));
        // An index outside 0 to 2, such as that of a box with no selection, counts as "don't
        // change".
        choices[size_t(i)] = index >= ChoiceKeep && index <= ChoiceShow ? index : ChoiceKeep;
    }
    // Declared before the access object and so destroyed after it: access to the layer ends first,
    // then the guard.
    TLayersUpdateGuard update(Window);
    TLayerAccess access(*layer->Layer, 1);
    for (const QString& owner : OwnerIds)
        if (!ApplyAdjoinerLabels(Window, *layer, owner, choices[0], choices[1], choices[2], choices[3],
                                 choices[4]))
            return false;
    return true;
}

// OwnerIds and Params run in parallel: entry i of Params holds the saved states of owner i, the
// first for le1 and the second for le2. The result is false when the layer is absent, and true
// even if owners were skipped.
bool RestoreAdjoinerLetterLabels(MapLayersHost& Window, const QStringList& OwnerIds,
                                 const QStringList& Params)
{
    TMapXLayer* layer = Window.FindLayer(QStringLiteral("smezhiniki"));
    if (!layer || !layer->Layer)
        return false;
    TLayerAccess access(*layer->Layer, 1);
    for (int i = 0; i < OwnerIds.size(); ++i) {
        // An owner that fails (an engine error, no saved state) is skipped; the next one follows.
        try {
            if (i >= Params.size())
                continue;
            const engine::Dataset& dataset = DatasetOf(*layer);
            const QList<TLabelState> states = ParseLabelStates(Params.at(i));
            for (engine::Feature row : FindObjectsById(*layer, ObjId, OwnerIds.at(i))) {
                const TPart part = PartOf(dataset, row);
                // A hidden letter is a symbol at this moment and has no text to arrange, so it
                // stays as it is.
                if ((part != TPart::First && part != TPart::Second) || IsHidden(part, row))
                    continue;
                // value() gives a default state when the list is too short, where at() would be
                // out of range.
                const TLabelState state = states.value(part == TPart::First ? 0 : 1);
                if (ApplyLabelState(row, Window.Map(), state, false))
                    layer->Layer->UpdateFeature(row);
            }
        } catch (const std::exception&) {
        }
    }
    return true;
}

// Saved states are matched to a plot's labels by position alone, so they fit only if the labels
// are found in the order in which the states were saved.
bool RestoreLengthLabels(MapLayersHost& Window, const QStringList& PlotIds, const QStringList& Params)
{
    TMapXLayer* layer = Window.FindLayer(QStringLiteral("dliny"));
    if (!layer || !layer->Layer)
        return false;
    TLayerAccess access(*layer->Layer, 1);
    for (int i = 0; i < PlotIds.size(); ++i) {
        // A plot that fails is left as far as it came; the next plot follows.
        try {
            const QList<TLabelState> states = ParseLabelStates(Params.value(i));
            const engine::Features labels = FindObjectsById(*layer, ParentId, PlotIds.at(i));
            // The shorter list sets the limit: five labels and three states change the first three
            // labels.
            const int m = std::min(labels.Count(), int(states.size()));
            for (int j = 1; j <= m; ++j) {
                // Items are counted from 1 and states from 0, hence j here and j - 1 below.
                engine::Feature label = labels.Item(j);
                if (ApplyLabelState(label, Window.Map(), states.at(j - 1), true))
                    layer->Layer->UpdateFeature(label);
            }
        } catch (const std::exception&) {
        }
    }
    return true;
}
