/*
 * Changes which boundary point numbers are shown and makes the map objects agree with that. The
 * work has two stages: rows of the numbering table first get their flag, then
 * ApplyNumberingVisibility gives each row a text or an invisible point according to the stored
 * flag. The mode dialog, the restoring of saved labels and the edit form all pass through that
 * second stage, so flags must be written before it is called. Only the restoring path has the
 * flags worked out again against the catalogue.
 */
#include "cadastre/NumberingVisibility.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/LabelStates.h"
#include "cadastre/NumberedPoints.h"
#include "cadastre/SelectedCatalogueObjects.h"
#include "cadastre/TFormCadEditNum.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "core/tables/TableKinds.h"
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

#include <memory>

namespace {

namespace np = numbered_points;

const QString ObjId = QStringLiteral("obj_id");
const QString Zero = QStringLiteral("0");

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void ShowOperationFailure(const QString& Text)
{
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: ") + Text);
}

// Values are compared as text here, so blanks around an id or a coordinate must not make two equal
// ones differ.
QString Trimmed(const engine::Dataset& Dataset, const engine::Feature& Row, const QString& Field)
{
    return Dataset.Value(Row, Field).trimmed();
}

bool IsShown(const engine::Dataset& Dataset, const engine::Feature& Row)
{
    return ReadNumberedPointRow(Dataset, Row).Visible;
}

// Writes the row's flag, its object as it is.
void WriteFlag(const engine::Dataset& Dataset, engine::Feature& Row, bool Shown)
{
    // Starting from the row's own values keeps its other fields as they are when the flag is
    // written back.
    engine::RowValues values = Dataset.RowValues(Row);
    values.Item(np::Vis).SetValue(CatalogueLogicalValue(Shown));
    Row.Update(values);
}

engine::Layer& LayerOf(const engine::Dataset& Dataset)
{
    // A dataset can be without a layer. The exception ends up in the caller's handler, which shows
    // it and returns false.
    engine::Layer* layer = Dataset.Layer();
    if (!layer)
        throw engine::MapEngineError(QStringLiteral("Слой нумерации закрыт."));
    return *layer;
}

// The obj_id of every object of the working-set layer Name (none when it is not open).
void CollectWorkSetIds(MapLayersHost& Window, const QString& Name, QSet<QString>& Ids)
{
    TMapXLayer* layer = Window.FindLayer(Name);
    if (!layer || !layer->Layer)
        return;
    for (const engine::Feature& f : layer->Layer->AllFeatures()) {
        QString id;
        ReadFeatureIdField(*layer, f, id, ObjId);
        // "0" stands for an object without cadastral data. Letting it in would make rows with
        // parent "0" count as owned by the working set.
        if (id != Zero)
            Ids.insert(id);
    }
}

// The working set's flags worked out again against the catalogue's rows (see the header).
void RecomputeWorkSetFlags(MapLayersHost& Window, const engine::Features& Rows,
                           const engine::Dataset& Dataset)
{
    // Without the open catalogue table no flag changes at all; the pass over duplicate points
    // below is skipped too.
    TMapXLayer* catalogue = Window.FindLayer(QStringLiteral("tohki_cdb"));
    if (!catalogue || !catalogue->Layer)
        return;
    // Only points whose parent is a quarter or a plot of the working set can be switched on by the
    // first pass.
    QSet<QString> owners;
    CollectWorkSetIds(Window, QStringLiteral("kvartal"), owners);
    CollectWorkSetIds(Window, QStringLiteral("dilanka"), owners);
    // The condition text is the same for each row; the coordinates enter as bound values and need
    // no quoting.
    const QString condition =
        np::X + QStringLiteral("=vm_bound_pt_x and ") + np::Y + QStringLiteral("=vm_bound_pt_y");
    for (engine::Feature row : Rows) {
        if (!owners.contains(Trimmed(Dataset, row, np::ParentId)) || IsShown(Dataset, row))
            continue;
        engine::Variables bound;
        bound.AddValue(QStringLiteral("vm_bound_pt_x"), Trimmed(Dataset, row, np::X));
        bound.AddValue(QStringLiteral("vm_bound_pt_y"), Trimmed(Dataset, row, np::Y));
        // A point is switched on when at least two catalogue rows lie on the same coordinate
        // texts. With one match the row stays hidden.
        if (catalogue->Layer->Search(condition, bound).Count() >= 2)
            WriteFlag(Dataset, row, true);
    }
    // A point shown by an earlier row is hidden in every later row.
    QSet<QPair<QString, QString>> shownPoints;
    // This pass must come second, because it also has to see the rows that were just switched on.
    // Of three shown rows on one point the first in Rows keeps its number and the other two are
    // hidden. Shown rows outside Rows are not considered.
    for (engine::Feature row : Rows) {
        const QPair<QString, QString> point(Trimmed(Dataset, row, np::X), Trimmed(Dataset, row, np::Y));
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
    // A replacement object takes the position of the object it replaces, cut to the catalogue's
    // precision; the row's coordinate texts are not read.
    const engine::Point p = Object.Point();
    return engine::Point(TruncCoord(p.X), TruncCoord(p.Y));
}

// The row's object made to match its flag.
void MatchObject(MapLayersHost& Window, engine::Layer& Layer, const engine::Dataset& Dataset, int Key)
{
    // Fetched again by key, because the copy in the caller's list may be older than the flag
    // writes.
    engine::Feature row = Layer.GetFeatureByID(Key);
    const bool shown = IsShown(Dataset, row);
    const QString name = Trimmed(Dataset, row, np::Name);
    engine::FeatureFactory& factory = Window.Map().FeatureFactory();
    // Three mismatches are repaired: a shown symbol becomes a text, a shown text with another
    // caption gets the row's name, a hidden text becomes a point. An object that already fits,
    // such as a hidden symbol, is not written.
    if (shown && row.Type() == engine::FeatureType::Symbol) {
        engine::Style style;
        // The scaled style is a separate copy, so the configured font style does not change with
        // the map's scale.
        CopyStyleScaled(CadastreSettings.NumericFontStyle, style, Window.DistancePerCm());
        const engine::Feature text = factory.CreateText(CutPoint(row), name, 5, style);
        Layer.UpdateFeature(row, &text);
    } else if (shown && row.Type() == engine::FeatureType::Text && row.Caption() != name) {
        row.SetCaption(name);
        Layer.UpdateFeature(row);
    } else if (!shown && row.Type() == engine::FeatureType::Text) {
        const engine::Feature point = NumberedPointHiddenObject(Window.Map(), CutPoint(row));
        Layer.UpdateFeature(row, &point);
    }
}

} // namespace

bool ApplyNumberingVisibility(MapLayersHost& Window, const engine::Features& Rows,
                              const engine::Dataset& Dataset, bool Recompute)
{
    try {
        // Tested before the layer is asked for: with no rows to handle, even a closed layer is no
        // error.
        if (Rows.IsEmpty())
            return true;
        engine::Layer& layer = LayerOf(Dataset);
        // The flags must be final before the loop below, which reads them from the table to choose
        // each object.
        if (Recompute)
            RecomputeWorkSetFlags(Window, Rows, Dataset);
        for (const engine::Feature& row : Rows)
            MatchObject(Window, layer, Dataset, row.FeatureKey());
    } catch (const std::exception& e) {
        // Nothing is rolled back here: rows handled before the failure keep their new objects.
        ShowOperationFailure(QStringLiteral("Применение видимости нумерации для объекта(ов).\r") +
                             ErrorText(e));
        return false;
    }
    return true;
}

bool RestoreNumberingLabels(MapLayersHost& Window, const QStringList& PlotIds, const QStringList& States)
{
    // The result is false only when the layer is not open. A layer without data counts as done,
    // and a plot that fails does not change the result.
    TMapXLayer* layer = Window.FindLayer(QStringLiteral("tohki"));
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
            // PlotIds and States run in parallel. If States is shorter, value(i) gives an empty
            // text, hence no items and no change for that plot.
            const QList<TLabelState> items = ParseLabelStates(States.value(i));
            const engine::Features rows = FindObjectsById(*layer, np::ParentId, PlotIds.at(i));
            // The k-th item belongs to the k-th row found for the plot. With five rows and three
            // items, the last two rows are left alone.
            const int m = std::min(rows.Count(), int(items.size()));
            // Holds the rows switched on in this run. Rows that were already shown are left out,
            // so they are neither recomputed nor rebuilt.
            engine::Features shown(layer->Layer);
            for (int k = 1; k <= m; ++k) {
                engine::Feature row = rows.Item(k);
                if (IsShown(*dataset, row))
                    continue;
                WriteFlag(*dataset, row, true);
                shown.Add(row);
            }
            // The flags were set provisionally; the recomputation may hide some of them again
            // where two rows share a point. After this call the points of the remaining rows have
            // become texts.
            ApplyNumberingVisibility(Window, shown, *dataset, true);
            for (int k = 1; k <= m; ++k) {
                // Fetched again, because the call above may have replaced the row's object. Rows
                // are counted from 1 and items from 0, so row 1 takes items.at(0).
                engine::Feature object = layer->Layer->GetFeatureByID(rows.Item(k).FeatureKey());
                // The angle is left out on purpose of the last argument: a fourth field in the
                // item has no effect here. An object that did not change is not written.
                if (!ApplyLabelState(object, map, items.at(k - 1), false))
                    continue;
                layer->Layer->UpdateFeature(object);
            }
        } catch (const std::exception&) {
        }
    }
    return true;
}

namespace {

// The modes of the dialog "Видимость нумерации", in the order of its items.
enum class TVisibilityMode { ShowSelected, HideSelected, ShowSelectedHideOthers, ShowAll, HideNested };

// What a mode wants of a row: +1 shown, -1 hidden, 0 as it is.
int WantedState(TVisibilityMode Mode, bool Selected, bool Nested)
{
    // ShowSelectedHideOthers and ShowAll decide every row; the other modes return 0 for rows
    // outside their group, and those keep their flag.
    switch (Mode) {
    case TVisibilityMode::ShowSelected:
        return Selected ? 1 : 0;
    case TVisibilityMode::HideSelected:
        return Selected ? -1 : 0;
    case TVisibilityMode::ShowSelectedHideOthers:
        return Selected ? 1 : -1;
    case TVisibilityMode::ShowAll:
        return 1;
    case TVisibilityMode::HideNested:
        return Nested ? -1 : 0;
    }
    return 0;
}

QString JoinedIds(const QStringList& Ids)
{
    QString text;
    JoinIds(Ids, text);
    return text;
}

// The obj_id of each object of Found that is not "0".
void AddObjectIds(TMapXLayer& Layer, const engine::Features& Found, QStringList& Ids)
{
    for (const engine::Feature& f : Found) {
        QString id;
        ReadFeatureIdField(Layer, f, id, ObjId);
        // "0" is no identity, so it must not become a parent in the next search or a member of the
        // nested set.
        if (id != Zero)
            Ids << id;
    }
}

// The objects of Layer whose parent is one of Parents (none for an empty list).
engine::Features ChildrenOf(TMapXLayer& Layer, const QStringList& Parents)
{
    TIdCondition condition;
    BuildOrCondition(Parents, np::ParentId, condition);
    // An empty list of parents is answered without running a search on an empty condition.
    if (condition.IsEmpty())
        return Layer.Layer->NoFeatures();
    return SearchIdCondition(Layer, condition);
}

// The nested objects of mode 4: the plots of selected quarters with their land uses, or the land
// uses of selected plots. False after a warning or the error box.
bool CollectNested(MapLayersHost& Window, const QString& Kind, const QString& Suffix, const QStringList& Ids,
                   QSet<QString>& Nested)
{
    // The suffix keeps the search on the side the selection came from, catalogue or working set. A
    // layer that is listed but not open counts as missing.
    auto open = [&](const QString& Name) -> TMapXLayer* {
        TMapXLayer* layer = Window.FindLayer(Name + Suffix);
        return layer && layer->Layer ? layer : nullptr;
    };
    // Returns false so that the callers below can warn and leave in one statement.
    auto missing = [&](const QString& Name) {
        ShowWarning(QStringLiteral("Слой вложений: \"") + Name + Suffix + QStringLiteral("\" не загружен."));
        return false;
    };
    try {
        QStringList found;
        // For a kind other than quarter and plot nothing is collected and the result is still
        // true, so the mode then changes no row.
        if (Kind == QStringLiteral("kvartal")) {
            TMapXLayer* plots = open(QStringLiteral("dilanka"));
            if (!plots)
                return missing(QStringLiteral("dilanka"));
            AddObjectIds(*plots, ChildrenOf(*plots, Ids), found);
            if (found.isEmpty()) {
                ShowWarning(QStringLiteral("Вложенных участков не найдено."));
                return false;
            }
            // The search for children is finished before its ids are appended, so found serves
            // first as the list of plots and then as the joint result. A closed land-use layer is
            // no obstacle here: the plots alone are enough.
            if (TMapXLayer* landUses = open(QStringLiteral("ugodie")))
                AddObjectIds(*landUses, ChildrenOf(*landUses, found), found);
        } else if (Kind == QStringLiteral("dilanka")) {
            TMapXLayer* landUses = open(QStringLiteral("ugodie"));
            if (!landUses)
                return missing(QStringLiteral("ugodie"));
            AddObjectIds(*landUses, ChildrenOf(*landUses, Ids), found);
            if (found.isEmpty()) {
                ShowWarning(QStringLiteral("Вложенных угодий не найдено."));
                return false;
            }
        }
        // Reached only when no warning ended the search, so Nested is not filled halfway by a
        // missing layer.
        for (const QString& id : std::as_const(found))
            Nested.insert(id);
    } catch (const std::exception& e) {
        ShowOperationFailure(QStringLiteral("Запрос вложенных для объекта(ов) с ID: ") + JoinedIds(Ids) +
                             QStringLiteral(".\r") + ErrorText(e));
        return false;
    }
    return true;
}

// The mode the user chose in "Видимость нумерации"; false on Cancel.
bool AskVisibilityMode(TVisibilityMode& Mode)
{
    // The position of an item is cast to TVisibilityMode below, so this order must match the enum:
    // the item at index 3 has to be the one for ShowAll.
    static const char* const items[] = {"Показывать для выделенного", "Скрывать для выделенного",
                                        "Показывать для выделенного и скрывать для других",
                                        "Показывать для всех", "Скрывать для вложенных (угодий)"};
    TFormDialog& d = *FormDialog;
    // The dialog object is not created here but reused, so fields of an earlier use have to go
    // first.
    d.Clear();
    d.SetCaption(QStringLiteral("Видимость нумерации"));
    d.AddField(dfCombo, QStringLiteral("Нумерацию точек:"), QStringLiteral("B0"), QString(), true, true, 300);
    for (const char* item : items)
        d.AddComboItem(QStringLiteral("B0"), QString::fromUtf8(item));
    d.SetComboIndex(QStringLiteral("B0"), 0);
    if (d.ShowModal() != mrOk)
        return false;
    const int index = d.FieldItemIndex(QStringLiteral("B0"));
    // HideNested serves as the upper limit and must stay the last mode. An index of -1, nothing
    // chosen, is treated like Cancel.
    if (index < 0 || index > int(TVisibilityMode::HideNested))
        return false;
    Mode = TVisibilityMode(index);
    return true;
}

} // namespace

bool SetNumberingVisibility(MapLayersHost& Window, const QStringList& Ids, const TMapXFeaturesList& Objects)
{
    // The layer of the first object stands for the whole selection.
    QString source;
    if (Objects.Count() > 0)
        if (const engine::Layer* layer = Objects.Items.first().Layer())
            source = layer->Name();
    // "Dilanka_cdb" leads to "tohki_cdb" and "dilanka" to "tohki". Without objects the name is
    // empty and the working set's table is used.
    const QString suffix =
        source.toLower().contains(QStringLiteral("_cdb")) ? QStringLiteral("_cdb") : QString();
    const QString name = QStringLiteral("tohki") + suffix;
    TMapXLayer* layer = Window.FindLayer(name);
    // Checked before the dialog opens, so the user is not asked for a mode that cannot be carried
    // out.
    if (!layer || !layer->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + name + QStringLiteral("\" не загружен."));
        return false;
    }
    TVisibilityMode mode = TVisibilityMode::ShowSelected;
    if (!AskVisibilityMode(mode))
        return false;
    QSet<QString> nested;
    if (mode == TVisibilityMode::HideNested) {
        // The nested mode depends on the kind of layer selected; an unknown layer gives an empty
        // kind and no nested objects.
        const TMapXLayer* first = Window.FindLayer(source);
        const QString kind = first ? first->WorkTableName() : QString();
        if (!CollectNested(Window, kind, suffix, Ids, nested))
            return false;
    }
    const QSet<QString> selected(Ids.begin(), Ids.end());

    // The guards start after the dialog and the nested query are over, and end with the function
    // on each way out.
    TLayersUpdateGuard update(Window);
    TLayerAccess access(*layer->Layer, 1);
    engine::Features changed(layer->Layer);
    try {
        const engine::Dataset* dataset = layer->GetDataset();
        if (!dataset)
            throw engine::MapEngineError(QStringLiteral("Слой \"") + name +
                                         QStringLiteral("\" не имеет данных."));
        // The table's files are written once, after the last row.
        // The table's files are written once, after the last row and object.
        engine::LayerWriteBatch batch(*layer->Layer);
        const int count = layer->RecordCount();
        for (int k = 1; k <= count; ++k) {
            // Keys are tried from 1 to the record count; a key without a feature is passed over
            // instead of being fetched.
            if (IsFeatureKeyMissing(*layer->Layer, QString::number(k)))
                continue;
            engine::Feature row = layer->Layer->GetFeatureByID(k);
            const QString parent = Trimmed(*dataset, row, np::ParentId);
            const int wanted = WantedState(mode, selected.contains(parent), nested.contains(parent));
            const bool shown = IsShown(*dataset, row);
            // Rows that already have the wanted flag are not written. They do not get into changed
            // either, so their objects are not checked.
            if ((wanted > 0 && shown) || (wanted < 0 && !shown) || wanted == 0)
                continue;
            WriteFlag(*dataset, row, wanted > 0);
            changed.Add(row);
        }
        // No recomputation here: it could switch flags the user has just chosen back again.
        const bool applied = changed.IsEmpty() || ApplyNumberingVisibility(Window, changed, *dataset, false);
        // Reached even when matching the objects failed, so the flags already written are
        // committed. An exception from the loop leaves before this line.
        batch.Commit();
        return applied;
    } catch (const std::exception& e) {
        ShowOperationFailure(QStringLiteral("Изменение видимости нумерации для объекта(ов) с ID: ") +
                             JoinedIds(Ids) + QStringLiteral(".\r") + ErrorText(e));
        return false;
    }
}

void SetNumberingVisibilityForSelection(MapWindowContext& Window)
{
    const QString selection = Window.SelectionLayerName();
    if (IsNoLayer(selection)) {
        ShowWarning(QStringLiteral("Выделите объект(ы) из кадастрового каталога."));
        return;
    }
    TCatalogueSelectionRules rules;
    rules.LayerProblem = [](const TMapXLayer& Layer) {
        const engine::Dataset* dataset = Layer.GetDataset();
        // An empty text means that the layer is usable; otherwise the text says why it is not.
        return dataset && DatasetHasField(*dataset, ObjId)
                   ? QString()
                   : QStringLiteral("Слой не содержит поля \"obj_id\" и не имеет нумерации.");
    };
    rules.ZeroIdWarning =
        QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми и не имеют нумерацию.");
    rules.NoneWarning = QStringLiteral("Объекты для изменения видимости нумерации не найдены.");
    MapLayersHost& layers = Window;
    const std::optional<TSelectedCatalogueObjects> selected = SelectedCatalogueObjects(layers, rules);
    // No usable selection: the operation ends without opening the mode dialog.
    if (!selected)
        return;
    SetNumberingVisibility(layers, selected->Ids, selected->Objects);
}

void ShowNumberingInfo(MapWindowContext& Window, const engine::Feature* Feature, bool AtCursor,
                       bool FromSelection)
{
    // A feature handed in takes precedence; picking one from the map is tried only without it.
    engine::Feature object;
    if (Feature)
        object = *Feature;
    else if (!Window.PickFeature(AtCursor, FromSelection, object))
        return;
    // An object that belongs to no layer gives a null pointer here and gets the same warning as
    // one from an ordinary layer.
    TMapXLayer* layer = object.Layer() ? Window.FindLayer(object.Layer()->Name()) : nullptr;
    if (!layer || (!layer->IsCatalogue && !layer->IsWorkSet)) {
        ShowWarning(QStringLiteral("Выделите объект из кадастрового каталога."));
        return;
    }
    QString id;
    ReadFeatureIdField(*layer, object, id, ObjId);
    if (id == Zero) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации."));
        return;
    }
    MapLayersHost& layers = Window;
    // The points are looked up on the side the object belongs to, so a working-set object is not
    // shown with the catalogue's rows.
    TMapXLayer* points =
        layers.FindLayer(layer->IsCatalogue ? QStringLiteral("tohki_cdb") : QStringLiteral("tohki"));
    // A missing layer, a closed one and one without data all end in the same warning.
    const engine::Dataset* dataset = points && points->Layer ? points->GetDataset() : nullptr;
    if (!dataset) {
        ShowWarning(QStringLiteral("Слой нумерации не загружен."));
        return;
    }
    engine::Features rows;
    try {
        rows = FindObjectsById(*points, np::ParentId, id);
    } catch (const std::exception& e) {
        ShowOperationFailure(QStringLiteral("Запрос нумерации на слое: \"") + points->Name +
                             QStringLiteral("\" для объекта с ID: ") + id + QStringLiteral(".\r") +
                             ErrorText(e));
        return;
    }
    if (rows.IsEmpty()) {
        ShowWarning(QStringLiteral("Нумерация не создана."));
        return;
    }
    const auto form = std::make_unique<TFormCadEditNum>();
    form->LoadPoints(object, id, rows, *dataset);
    const bool readOnly = points->IsReadOnly();
    form->SetReadOnlyLook(readOnly);
    // A read-only table can be looked at in the form, but OK then saves nothing.
    if (form->ShowModal() != mrOk || readOnly)
        return;
    TLayersUpdateGuard update(layers);
    // The form's values are stored first, since the objects are rebuilt from the stored flags and
    // names. If saving fails, the objects stay as they are. The flags set in the form are taken as
    // they stand, without recomputation.
    if (form->SavePoints(id, *dataset, rows))
        ApplyNumberingVisibility(layers, rows, *dataset, false);
}
