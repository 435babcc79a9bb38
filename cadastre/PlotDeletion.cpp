/*
 * Deletes the rows of the selected plots and of the data hanging on them from the catalogue
 * tables, in two phases. DeletePlotInfo checks the selection, asks what to delete and passes the
 * plot ids and flags to DeletePlotsWithDependents. PlanDeletion then collects the rows of the
 * wanted tables without changing anything, and DeleteRows removes them through a
 * CatalogueRowKeeper, which can put them back. Engine errors in both phases become a DeletionError
 * naming the table, so that one function can word the message. Ids travel as text, and "0" stands
 * for no id.
 */
#include "cadastre/PlotDeletion.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/TFormCadDeleteDilInfo.h"
#include "cadastre/TFormCadEditBase.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"

#include <QCheckBox>
#include <QRadioButton>
#include <vector>

namespace {

const QString PlotTable = QStringLiteral("dilanka_cdb");
const QString QuarterTable = QStringLiteral("kvartal_cdb");
const QString LandUseTable = QStringLiteral("ugodie_cdb");
const QString RestrictionTable = QStringLiteral("ogranichenie_cdb");
const QString PointTable = QStringLiteral("tohki_cdb");
const QString ObjId = QStringLiteral("obj_id");
const QString ParentId = QStringLiteral("parent_id");
const QString Zero = QStringLiteral("0");

// The rows of one table that go, and the table's name for the error text.
struct TableRows {
    TMapXLayer* Layer = nullptr;
    QString Table;
    engine::Features Rows;
};

// An error of the engine on one table (the error text names that table; Points: the numbered points).
class DeletionError : public std::runtime_error {
public:
    // The cause is turned into text right here, so the handler further up doesn't depend on the
    // original exception object still existing. In the initialiser list the name outside the
    // brackets is the member and the one inside is the parameter.
    DeletionError(const QString& Table, bool Points, const std::exception& Cause)
        : std::runtime_error("deletion"), Table(Table), Points(Points), Message(EditorErrorText(Cause))
    {
    }
    QString Table;
    bool Points;
    QString Message;
};

// Keeps the id lists free of repeats and of "0": three plots with parent ids 7, 0 and 7 give the
// single quarter id 7. Without the zero test, objects that carry no id would be searched for as if
// they belonged together.
void AddDistinct(QStringList& List, const QString& Id)
{
    if (Id != Zero && !List.contains(Id))
        List << Id;
}

// The table is searched for the kinds that are deleted or that give numbered objects.
bool TableWanted(const QString& Table, const TPlotDeletionFlags& F)
{
    // Numbering alone is enough to search this table, because the numbered points refer to the
    // obj_id of its rows. RowsDeleted decides separately whether the rows themselves go.
    if (Table == QuarterTable)
        return F.Quarter || F.Numbering;
    if (Table == LandUseTable)
        return F.LandUses || F.Numbering;
    if (Table == RestrictionTable)
        return F.Restrictions || F.Numbering;
    if (Table == QStringLiteral("smezhiniki_cdb"))
        return F.Adjoiners;
    if (Table == QStringLiteral("uzly_cdb"))
        return F.Nodes;
    if (Table == QStringLiteral("dliny_cdb"))
        return F.Lengths;
    // The plot table is searched whatever the flags, since its rows give ids for the numbering.
    // The points table gets through here too, but RowsOf finds nothing for it, and PlanDeletion
    // handles it after its loop.
    return true;
}

// The rows found are deleted (a table searched only for its numbered objects keeps them).
bool RowsDeleted(const QString& Table, const TPlotDeletionFlags& F)
{
    if (Table == PlotTable)
        return F.Plot;
    if (Table == QuarterTable)
        return F.Quarter;
    if (Table == LandUseTable)
        return F.LandUses;
    if (Table == RestrictionTable)
        return F.Restrictions;
    // Tables not named above have already passed TableWanted, so whatever was found in them is to
    // go.
    return true;
}

// These are the tables whose obj_id can appear as parent_id in the points table. A new kind of
// numbered object must be added here and let through by TableWanted, or its points stay behind.
bool GivesNumberedObjects(const QString& Table)
{
    return Table == QuarterTable || Table == PlotTable || Table == LandUseTable || Table == RestrictionTable;
}

// The rows of Layer for the table's rule (none for the numbered points, which come last).
engine::Features RowsOf(TMapXLayer& Layer, const QString& Table, const QStringList& PlotIds,
                        const QStringList& QuarterIds)
{
    // The search runs in three directions: quarters by their own id, which came from the plots'
    // parent_id, plots by their own id, and other tables by a parent_id that names a plot.
    TIdCondition condition;
    if (Table == QuarterTable)
        BuildOrCondition(QuarterIds, ObjId, condition);
    else if (Table == PlotTable)
        BuildOrCondition(PlotIds, ObjId, condition);
    else if (Table != PointTable)
        BuildOrCondition(PlotIds, ParentId, condition);
    // An empty id list, or the points table, leaves the condition empty. That must mean no rows,
    // so the search isn't started at all.
    if (condition.IsEmpty())
        return Layer.Layer->NoFeatures();
    return SearchIdCondition(Layer, condition);
}

// Finds every row to delete, table by table in the map's layer order, then the numbered points.
std::vector<TableRows> PlanDeletion(MapLayersHost& Layers, const TPlotDeletionFlags& Flags,
                                    const QStringList& PlotIds, TMapXLayer& Plots)
{
    QStringList quarterIds, numberedIds;
    // The quarter ids are read before the loop, because the quarter layer may come before the plot
    // layer in the map. When neither flag is set the list stays empty and the quarter table isn't
    // wanted either.
    if (Flags.Quarter || Flags.Numbering) {
        try {
            for (const engine::Feature& plot : RowsOf(Plots, PlotTable, PlotIds, {}))
                AddDistinct(quarterIds, FeatureIdField(Plots, plot, ParentId));
        } catch (const std::exception& e) {
            throw DeletionError(PlotTable, false, e);
        }
    }
    std::vector<TableRows> plan;
    engine::Map& map = Layers.Map();
    // The engine counts layers from 1, so the last index is Count() itself.
    for (int i = 1; i <= map.Layers().Count(); ++i) {
        TMapXLayer* record = Layers.FindLayer(map.Layers().Item(i).Name());
        if (!record || !record->Layer || !record->IsCatalogue || record->IsCadastre())
            continue;
        const QString table = record->CatalogueTableName();
        if (!TableWanted(table, Flags))
            continue;
        try {
            const engine::Features rows = RowsOf(*record, table, PlotIds, quarterIds);
            if (rows.Count() == 0)
                continue;
            // Ids are taken before the decision about deleting the rows, so a table that keeps its
            // rows still contributes. With Numbering alone, plot 12 stays in its table, but 12
            // enters numberedIds and the points with parent_id 12 are planned.
            if (Flags.Numbering && GivesNumberedObjects(table))
                for (const engine::Feature& row : rows)
                    AddDistinct(numberedIds, FeatureIdField(*record, row, ObjId));
            if (RowsDeleted(table, Flags))
                plan.push_back({record, table, rows});
        } catch (const DeletionError&) {
            throw;
        } catch (const std::exception& e) {
            throw DeletionError(table, false, e);
        }
    }
    // The points come last because numberedIds is complete only after all tables have been
    // visited. Without the Numbering flag the list is empty and the points are left alone.
    TMapXLayer* points = Layers.FindLayer(PointTable);
    if (points && points->Layer && !numberedIds.isEmpty()) {
        try {
            TIdCondition condition;
            BuildOrCondition(numberedIds, ParentId, condition);
            const engine::Features rows = SearchIdCondition(*points, condition);
            if (rows.Count() > 0)
                plan.push_back({points, PointTable, rows});
        } catch (const std::exception& e) {
            throw DeletionError(PointTable, true, e);
        }
    }
    return plan;
}

// Deletes the planned rows through Keeper. The main window hears of each table's deletion while
// its rows are still selected: it clears the information window only of a selected object.
void DeleteRows(MapLayersHost& Layers, std::vector<TableRows>& Plan, CatalogueRowKeeper& Keeper)
{
    // Tables are emptied in plan order, which puts the points at the end. An error leaves the loop
    // at once, and the caller then puts back what Keeper has recorded so far.
    for (TableRows& t : Plan) {
        Layers.SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(t.Layer)));
        try {
            t.Layer->Layer->Selection().ClearSelection();
            for (const engine::Feature& row : t.Rows)
                Keeper.Delete(row);
        } catch (const std::exception& e) {
            throw DeletionError(t.Table, t.Table == PointTable, e);
        }
    }
}

// A failure on the points gets a text of its own without plot ids or table name. The other tables
// are named together with the joined ids of the plots.
void ShowDeletionError(const QStringList& PlotIds, const QString& Table, bool Points, const QString& Message)
{
    if (Points) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Удаление точек.\r") + Message);
        return;
    }
    QString ids;
    JoinIds(PlotIds, ids);
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Удаление участка(ов) c ID: ") + ids +
                                            QStringLiteral(" из кадастровой базы, слой: \"") + Table +
                                            QStringLiteral("\".\r") + Message);
}

// True while the working set of plots for printing is open (its warning shown).
bool WorkSetIsOpen(MapWindowContext& Window)
{
    if (Window.PrintPlots().isEmpty() && !FindLayerByName(Window.LayerRecords(), QStringLiteral("dilanka")))
        return false;
    ShowWarning(QStringLiteral("Открыты участки для печати. Перед удалением этот режим необходимо закрыть."));
    return true;
}

} // namespace

TPlotDeletionFlags DeletionFlags(const TFormCadDeleteDilInfo& Dialog)
{
    TPlotDeletionFlags f;
    if (Dialog.RBDeleteFull->isChecked()) {
        f.Plot = f.LandUses = f.Numbering = f.Nodes = f.Adjoiners = f.Lengths = f.Restrictions = true;
        f.Quarter = Dialog.CBDeleteFullKv->isChecked();
        return f;
    }
    // Plot is not set on this path and keeps its default false, so a custom deletion leaves the
    // plot rows themselves in place.
    f.Quarter = Dialog.CBDeleteKv->isChecked();
    f.LandUses = Dialog.CBDeleteUg->isChecked();
    f.Numbering = Dialog.CBDeleteNum->isChecked();
    f.Nodes = Dialog.CBDeleteNode->isChecked();
    f.Adjoiners = Dialog.CBDeleteAdj->isChecked();
    f.Lengths = Dialog.CBDeleteLen->isChecked();
    f.Restrictions = Dialog.CBDeleteOgr->isChecked();
    return f;
}

bool DeletePlotsWithDependents(MapLayersHost& Layers, const QStringList& PlotIds,
                               const TPlotDeletionFlags& Flags)
{
    TMapXLayer* plots = Layers.FindLayer(PlotTable);
    if (!plots || !plots->Layer) {
        ShowWarning(QStringLiteral("Слой \"dilanka_cdb\" не открыт."));
        return false;
    }
    // Planning happens before the keeper exists. A failure here has changed nothing, so the
    // message is shown without any putting back.
    std::vector<TableRows> plan;
    try {
        plan = PlanDeletion(Layers, Flags, PlotIds, *plots);
    } catch (const DeletionError& e) {
        ShowDeletionError(PlotIds, e.Table, e.Points, e.Message);
        return false;
    }
    CatalogueRowKeeper keeper(Layers.Map());
    try {
        DeleteRows(Layers, plan, keeper);
        // A failure of Finish is wrapped as well, so that it reaches the same handler and the rows
        // are put back. No single table is at fault then, so the last one planned is named, or the
        // plot table when the plan is empty.
        try {
            keeper.Finish();
        } catch (const std::exception& e) {
            throw DeletionError(plan.empty() ? PlotTable : plan.back().Table, false, e);
        }
        return true;
    } catch (const DeletionError& e) {
        QString failures, message = e.Message;
        // PutBack must run before the error box is composed, because the rows it could not restore
        // are reported in the same message.
        if (!keeper.PutBack(failures))
            message += QStringLiteral("\rНе удалось вернуть прежнее состояние:\r") + failures;
        ShowDeletionError(PlotIds, e.Table, e.Points, message);
        return false;
    }
}

void DeletePlotInfo(MapWindowContext& Window)
{
    const QString name = Window.SelectionLayerName();
    if (IsNoLayer(name)) {
        ShowWarning(QStringLiteral("Выделите участок из кадастрового каталога."));
        return;
    }
    TMapXLayer* layer = Window.FindLayer(name);
    // The lower-case name is compared, so the case in which the layer was named doesn't matter.
    if (!layer || !layer->Layer || layer->GetLowerName() != PlotTable) {
        ShowWarning(QStringLiteral("Выделите участок(и) на слое \"dilanka_cdb\"."));
        return;
    }
    CatalogueSuffix = QStringLiteral("_cdb");
    if (layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + layer->Name + QStringLiteral("\" открыт для чтения."));
        return;
    }
    QStringList plotIds;
    bool notPlots = false;
    // Objects without an id are left out but don't stop the run: a selection with ids 5, 0 and 8
    // shows the warning and goes on with 5 and 8.
    for (const engine::Feature& f : layer->Layer->Selection().Clone()) {
        const QString id = FeatureIdField(*layer, f, ObjId);
        if (id == Zero)
            notPlots = true;
        else
            plotIds << id;
    }
    if (notPlots)
        ShowWarning(QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми участками."));
    if (plotIds.isEmpty()) {
        ShowWarning(QStringLiteral("Среди выделенных нет правильных кадастровых участков."));
        return;
    }
    if (WorkSetIsOpen(Window))
        return;
    TPlotDeletionFlags flags;
    {
        // The flags are copied out and the dialog is destroyed at the end of this block, before
        // the deletion starts.
        TFormCadDeleteDilInfo dialog(Window.DialogParent());
        if (dialog.ShowModal() == mrCancel)
            return;
        flags = DeletionFlags(dialog);
    }
    {
        MapLayersHost& layers = Window;
        // The guard lives only in this block, so the update bracket is closed before the selection
        // information is refreshed below. That refresh runs whether or not the deletion succeeded.
        TLayersUpdateGuard update(layers);
        DeletePlotsWithDependents(layers, plotIds, flags);
    }
    Window.UpdateSelectionInfo(false);
}
