/*
 * Copies chosen plots and the rows that belong to them from the catalogue layers into temporary
 * memory layers, and closes those layers again. The plots come from a chooser, from the map
 * selection or from a saved text, and the three ways meet in CreateWorkSetLayers. It goes through
 * the tables in a fixed order, because the last ones are searched by numbers gathered from the
 * earlier ones. Two pieces of window state are shared: the IsWorkSet mark tells which layers to
 * close, and PrintPlots() decides whether the catalogue layers are shown.
 */
#include "cadastre/WorkSet.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/AdjoinerLabels.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueLayerVisibility.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/NumberingVisibility.h"
#include "cadastre/TFormCadEditBase.h"
#include "cadastre/TFormCadSelect.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WindowCaptions.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableKinds.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QTreeWidgetItem>
#include <algorithm>

// Moving one of the last three ahead of kvartal_cdb, dilanka_cdb or ugodie_cdb would search it
// with an incomplete list of owners and leave rows out without an error.
const QStringList WorkSetCopyOrder = {QStringLiteral("kvartal_cdb"), QStringLiteral("smezhiniki_cdb"),
                                      QStringLiteral("ugodie_cdb"),  QStringLiteral("ogranichenie_cdb"),
                                      QStringLiteral("dilanka_cdb"), QStringLiteral("tohki_cdb"),
                                      QStringLiteral("uzly_cdb"),    QStringLiteral("dliny_cdb")};

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString ParentId = QStringLiteral("parent_id");
const QString PlotTable = QStringLiteral("dilanka_cdb");

// The items that are integer texts, in order; anything else never reaches a search.
QStringList IntegerIds(const QStringList& Ids)
{
    // Order and repeats are kept: "12", "x", "7" gives "12", "7".
    QStringList ids;
    for (const QString& id : Ids)
        if (IsIntegerText(id))
            ids << id;
    return ids;
}

// Which ids select the rows of a catalogue table, and by which field.
struct TRowRule {
    QString Field;
    // Points at a list of the caller, so a rule must not outlive the lists given to RowRule. For
    // the owners the search sees what has been gathered up to that table.
    const QStringList* Ids;
};

// A table not named here is searched by its owners. A table added to WorkSetCopyOrder therefore
// needs its own branch unless its parent_id may be a quarter, a plot or a land use.
TRowRule RowRule(const QString& Table, const QStringList& PlotIds, const QStringList& QuarterIds,
                 const QStringList& OwnerIds)
{
    if (Table == QLatin1String("kvartal_cdb"))
        return {ObjId, &QuarterIds};
    if (Table == PlotTable)
        return {ObjId, &PlotIds};
    if (Table == QLatin1String("ugodie_cdb") || Table == QLatin1String("ogranichenie_cdb") ||
        Table == QLatin1String("smezhiniki_cdb"))
        return {ParentId, &PlotIds};
    return {ParentId, &OwnerIds};
}

// The position of the topmost catalogue layer of the map (1 at the top); 1 when there is none.
int TopCatalogueLayerPosition(MapWindowContext& Window)
{
    engine::Layers& layers = Window.Map().Layers();
    int position = 1;
    // Going from the bottom up leaves the smallest matching position in the variable: with
    // catalogue layers at 3 and 5 it becomes 5, then 3. Layers without a record are passed over.
    for (int i = layers.Count(); i >= 1; --i) {
        const TMapXLayer* record = Window.FindLayer(layers.ItemPtr(i)->Name());
        if (record && record->IsCatalogue)
            position = i;
    }
    return position;
}

// Names are handed out instead of records, since the caller closes these layers and must not walk
// the record list while it shrinks.
QStringList WorkSetLayerNames(MapWindowContext& Window)
{
    QStringList names;
    for (const TMapXLayer* record : Window.LayerRecords())
        if (record->IsWorkSet)
            names << record->Name;
    return names;
}

// The text of one field of a row; empty when it cannot be read.
QString RowText(const engine::Dataset* Dataset, const engine::Feature& Row, const QString& Field)
{
    if (!Dataset)
        return {};
    try {
        return Dataset->Value(Row, Field).trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

// Fills the chooser with every numbered plot of Plots; false when the listing failed.
void ListPlots(TFormCadSelect& Form, MapWindowContext& Window, TMapXLayer& Plots)
{
    engine::Layer& layer = *Plots.Layer;
    const engine::Dataset* dataset = Plots.GetDataset();
    auto addRow = [&](const QString& Key, const engine::Feature& Row) {
        // The number is taken as texts[0] below, so obj_id must stay the first field.
        QStringList texts;
        for (const char* field : {"obj_id", "fio", "address", "code_shifr", "code_ci", "cadnum", "parent_id"})
            texts << RowText(dataset, Row, QLatin1String(field));
        // An empty text is a number that could not be read, "0" a plot without one; neither could
        // be found again by its number when the set is built.
        if (texts[0].isEmpty() || texts[0] == QLatin1String("0"))
            return;
        Form.AddRow(Key, texts, Window.PrintPlots().contains(texts[0]));
    };
    if (CanBlock) {
        try {
            layer.BeginAccess(0);
        } catch (const std::exception&) {
        }
    }
    try {
        // Server tables are walked by their features. Other tables are walked by row number from 1
        // to the row count, and numbers that no longer have a feature are skipped.
        if (Plots.IsServer) {
            for (const engine::Feature& row : layer.AllFeatures())
                addRow(row.FeatureKeyText(), row);
        } else {
            const int count = dataset ? dataset->RowCount() : 0;
            for (int key = 1; key <= count; ++key) {
                const QString text = QString::number(key);
                if (IsFeatureKeyMissing(layer, text))
                    continue;
                addRow(text, layer.GetFeatureByID(key));
            }
        }
    } catch (const std::exception& e) {
        // Rows added before the error stay in the chooser.
        ShowError(QStringLiteral("Ошибка"), EditorErrorText(e));
    }
    // Reached after a listing error too, as that is caught above, so access is not left open by
    // it.
    if (CanBlock) {
        try {
            layer.EndAccess(0);
        } catch (const std::exception&) {
        }
    }
}

} // namespace

bool CreateWorkSetLayers(MapWindowContext& Window, const QStringList& PlotIdsGiven,
                         const QStringList& QuarterIdsGiven)
{
    engine::Map& map = Window.Map();
    const QStringList plotIds = IntegerIds(PlotIdsGiven);
    const QStringList quarterIds = IntegerIds(QuarterIdsGiven);
    // Taken once, before a layer is added, so that the new layers share one insertion point.
    const int position = TopCatalogueLayerPosition(Window);
    QStringList ownerIds;
    QStringList made;
    for (const QString& table : WorkSetCopyOrder) {
        TMapXLayer* source = FindLayerByName(Window.LayerRecords(), table);
        // A catalogue table that is not open is skipped and is no failure; it gets no working
        // layer.
        if (!source || !source->Layer)
            continue;
        const QString work = source->WorkTableName();
        try {
            const TRowRule rule = RowRule(table, plotIds, quarterIds, ownerIds);
            // Starts empty, so a table for which there are no ids still gets its working layer,
            // without rows.
            engine::Features found = source->Layer->NoFeatures();
            TIdCondition condition;
            BuildOrCondition(*rule.Ids, rule.Field, condition);
            if (!condition.IsEmpty())
                found = SearchIdCondition(*source, condition);
            // The numbers of these three tables are what parent_id of points, nodes and lengths
            // may refer to. They are read from the rows found, not from the ids asked for, so an
            // id without a row adds no owner.
            if (table == QLatin1String("kvartal_cdb") || table == PlotTable ||
                table == QLatin1String("ugodie_cdb")) {
                for (const engine::Feature& row : found) {
                    QString id;
                    ReadFeatureIdField(*source, row, id, ObjId);
                    // Rows whose parent_id is "0" hang on no numbered object; with "0" among the
                    // owners they would be copied into the set as well.
                    if (id != QLatin1String("0"))
                        ownerIds << id;
                }
            }
            // Appended, not assigned: whoever calls this with a set already listed has to clear
            // the list first, as BuildWorkSet does. A later failure empties it again in the
            // handler below.
            if (table == PlotTable)
                Window.PrintPlots() << plotIds;
            engine::LayerInfo info(engine::LayerInfo::Temporary);
            info.AddParameter(QStringLiteral("Name"), work);
            info.AddParameter(QStringLiteral("Features"), found);
            info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
            info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
            info.AddParameter(QStringLiteral("DatasetName"), work);
            info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
            // The position is the same each time, so a new layer pushes the earlier ones down, and
            // the copy order read backwards is the layer order from the top.
            engine::Layer& added = map.Layers().Add(info, position);
            // Noted directly after the layer exists, so that a failure in the steps below still
            // closes it.
            made << work;
            TMapXLayer* record = Window.AddLayerRecord(map.Layers().ItemPtr(map.Layers().IndexOf(&added)));
            added.SetSelectable(true);
            // WorkSetLayerNames finds the set by this mark, and saving to the catalogue refuses a
            // plot layer without it.
            record->IsWorkSet = true;
        } catch (const std::exception& e) {
            QString ids;
            JoinIds(plotIds, ids);
            ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Создание рабочего слоя для \"") +
                                                    source->Name + QStringLiteral("\", для участков с ID: ") +
                                                    ids + QStringLiteral(" на рабочий слой: \"") + work +
                                                    QStringLiteral("\".\r") + EditorErrorText(e));
            // A part of a working set is none: the layers of this call go again.
            if (!made.isEmpty())
                Window.CloseLayers(made, true);
            Window.PrintPlots().clear();
            return false;
        }
    }
    return true;
}

void BuildWorkSet(MapWindowContext& Window)
{
    TMapXLayer* plots = FindLayerByName(Window.LayerRecords(), PlotTable);
    if (!plots || !plots->Layer) {
        ShowWarning(QStringLiteral("Таблица: \"dilanka_cdb\" не открыта."));
        return;
    }
    TFormCadSelect form(Window.DialogParent());
    ListPlots(form, Window, *plots);
    form.FMap = &Window.Map();
    form.FLayer = plots;
    form.FMapWindow = &Window;
    // Another answer leaves the present set as it is. An accepted dialog with nothing ticked
    // passes empty lists on, which closes the set.
    if (form.ShowModal() != mrYes)
        return;
    QStringList plotIds, quarterIds;
    for (const QTreeWidgetItem* row : form.CheckedRows()) {
        plotIds << row->text(TFormCadSelect::colId);
        const QString parent = row->text(TFormCadSelect::colParentId);
        // Plots of the same quarter name it once: parents 15, 15, 16 give 15, 16.
        if (!parent.isEmpty() && !quarterIds.contains(parent))
            quarterIds << parent;
    }
    BuildWorkSet(Window, plotIds, quarterIds);
}

void BuildWorkSet(MapWindowContext& Window, const QStringList& PlotIds, const QStringList& QuarterIds)
{
    try {
        const QStringList open = WorkSetLayerNames(Window);
        if (!open.isEmpty())
            Window.CloseLayers(open, false);
        // The old print list goes with its layers, also when they were closed one by one before.
        const bool closed = WorkSetLayerNames(Window).isEmpty();
        // The names are asked for a second time because closing may leave a layer open. In that
        // case the print list is kept and no new set is put beside the old one.
        if (closed)
            Window.PrintPlots().clear();
        if (closed && !PlotIds.isEmpty()) {
            TLayersUpdateGuard bracket(Window);
            if (CreateWorkSetLayers(Window, PlotIds, QuarterIds)) {
                TMapXLayer* points = FindLayerByName(Window.LayerRecords(), QStringLiteral("tohki"));
                MapLayersHost& layers = Window;
                // A set without the points layer is still a valid set; the numbering step is then
                // left out.
                if (points && points->Layer && points->GetDataset())
                    ApplyNumberingVisibility(layers, points->Layer->AllFeatures(), *points->GetDataset(),
                                             true);
                Window.RaiseServiceLayers();
                Window.SendToMain(WM_MAP_LAYERS_CHANGED, 0);
                Window.SetTitle(MapWindowCaption(Window.Map()));
            }
            // Ended by hand inside the try, also when the layers could not be made, so that an
            // exception from it would reach the handler below.
            bracket.Finish();
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), EditorErrorText(e));
    }
    // Runs on failure as well. CreateWorkSetLayers has emptied the list by then, so the argument
    // is 1 and the catalogue layers come back; with plots listed it is 0 and they are hidden.
    ShowCatalogueLayers(Window, Window.PrintPlots().isEmpty() ? 1 : 0, 1);
}

void SelectWorkSetPlot(MapWindowContext& Window)
{
    const QString selection = Window.SelectionLayerName();
    if (selection == NoLayerName) {
        ShowWarning(QStringLiteral("Выделите объект(ы) из кадастрового каталога."));
        return;
    }
    TMapXLayer* layer = FindLayerByName(Window.LayerRecords(), selection);
    // The plot has to be picked on the catalogue layer itself; its working copy "dilanka" is
    // refused. The lower-case name is compared, so the case of the layer's name does not matter.
    if (!layer || layer->GetLowerName() != PlotTable) {
        ShowWarning(QStringLiteral("Выделите участок на слое \"dilanka_cdb\"."));
        return;
    }
    QString id, parent;
    ReadFeatureIdField(*layer, Window.SelectedFeature(), id, ObjId);
    if (id == QLatin1String("0")) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации"));
        return;
    }
    ReadFeatureIdField(*layer, Window.SelectedFeature(), parent, ParentId);
    // An unnumbered parent ("0") is no quarter: it would copy every unnumbered quarter.
    BuildWorkSet(Window, {id}, parent == QLatin1String("0") ? QStringList() : QStringList{parent});
}

void CloseWorkSet(MapWindowContext& Window)
{
    // An empty print list stands for no open set, so there is nothing to ask about.
    if (Window.PrintPlots().isEmpty())
        return;
    if (AskConfirmation(QStringLiteral("Вы уверены, что хотите закрыть этот режим?"), mbYes | mbCancel) ==
        mrCancel)
        return;
    // Without plots BuildWorkSet does its closing half only and then shows the catalogue layers.
    BuildWorkSet(Window, {}, {});
}

bool RestoreWorkSet(MapWindowContext& Window, const QString& Params)
{
    // Fields count from 1, the lists from 0. In "3;7,8;41-1" lists[0] holds quarter 3, lists[1]
    // plots 7 and 8, and lists[2] one numbering state, key 41 with state 1.
    QList<QStringList> lists;
    for (int field = 1; field <= 5; ++field)
        lists << SplitToStringList(ExtractField(Params, QStringLiteral(";"), QString(), field, false),
                                   QStringLiteral(","));
    // Held until the function ends, so the search and the labels both run under it, and an early
    // return puts the former system back too.
    NumericCoordSysScope numeric(Window.Map());
    const QStringList plotIds = IntegerIds(lists[1]);
    if (plotIds.isEmpty())
        return false;
    bool result = true;
    try {
        TLayersUpdateGuard bracket(Window);
        if (!CreateWorkSetLayers(Window, plotIds, IntegerIds(lists[0])))
            return false;
        using TRestore = bool (*)(MapLayersHost&, const QStringList&, const QStringList&);
        MapLayersHost& layers = Window;
        // The order follows the fields: field 2 calls restores[0], field 3 restores[1], field 4
        // restores[2]. A new kind of label needs its place in both.
        const TRestore restores[] = {&RestoreNumberingLabels, &RestoreAdjoinerLetterLabels,
                                     &RestoreLengthLabels};
        // The first kind that fails ends the loop, and the kinds after it are not tried.
        for (int field = 2; field <= 4 && result; ++field) {
            if (lists[field].isEmpty())
                continue;
            QStringList keys, states;
            for (const QString& item : std::as_const(lists[field])) {
                QString key, state;
                SplitPair(item, key, state, QStringLiteral("-"));
                // Key and state are added in step, so the same index in both lists belongs to one
                // saved item.
                keys << key;
                states << state;
            }
            result = restores[field - 2](layers, keys, states);
        }
        bracket.Finish();
    } catch (const std::exception& e) {
        // No box is shown here; the text is left in LastMessage for the caller.
        LastMessage = EditorErrorText(e);
        result = false;
    }
    // Reached after a failed label restore too, since the working layers are there by then, but
    // not after the early returns above.
    if (CadastreSettings.CadastreHideDBAtStart) {
        ShowCatalogueLayers(Window, 1, 1);
        ShowCatalogueLayers(Window, 0, 0);
    }
    return result;
}
