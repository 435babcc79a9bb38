/*
 * Brings a corrected outline into a catalogue plot, either for one selected pair of objects or for
 * a whole table of new outlines. Both routes end in UpdatePlotGeometry, which reads the stored
 * plot, checks the two contours against each other, lets PlotUpdateCascade plan the rows and only
 * then writes them through a CatalogueRowKeeper that can put them back. The worker shows its own
 * refusals and errors, so its callers need just the bool. They hold the update bracket around it
 * and refresh the selection info once the bracket is closed.
 */
#include "cadastre/PlotUpdate.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/PlotUpdateCascade.h"
#include "cadastre/TFormCadEditBase.h"
#include "cadastre/VertexChecks.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/TFormGetTables.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/view/EngineDialog.h"

#include <QListWidget>

#include <memory>
#include <vector>

namespace {

const QString PlotTable = QStringLiteral("dilanka_cdb");
const QString Done = QStringLiteral("Завершено.");

void ShowUpdateError(const QString& Reason)
{
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Ошибка обновления: ") + Reason);
}

// PlotUpdateError already carries its text as a QString, so it is taken as it stands; any other
// exception goes through the general EditorErrorText.
QString ErrorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const PlotUpdateError*>(&e))
        return own->text();
    return EditorErrorText(e);
}

// Part 1 of Object, each coordinate cut by TruncCoord (closing point included); empty without parts.
engine::PointList Contour(const engine::Feature& Object)
{
    engine::PointList contour;
    if (Object.Parts().Count() < 1)
        return contour;
    for (const engine::Point& p : Object.Parts().Item(1).List())
        contour.append(engine::Point(TruncCoord(p.X), TruncCoord(p.Y)));
    return contour;
}

// True while the working set of plots for printing is open (its warning shown).
bool WorkSetIsOpen(MapWindowContext& Window)
{
    if (!FindLayerByName(Window.LayerRecords(), QStringLiteral("dilanka")))
        return false;
    ShowWarning(
        QStringLiteral("Открыты участки для печати. Перед обновлением этот режим необходимо закрыть."));
    return true;
}

// The writable catalogue tables of the window held in write batches for a run of many updates:
// each table's files are written once, when the run ends, instead of after every plot (a table
// that writes so many rows faster all at once does so).
class CatalogueBatches {
public:
    // Tables that are not loaded or are read-only get no batch. Updates is an upper limit: the
    // caller passes the count of source objects, and objects without a plot under their centre are
    // skipped.
    CatalogueBatches(MapLayersHost& Layers, int Updates)
    {
        for (const TCatalogueTable& table : CatalogueTables()) {
            TMapXLayer* record = Layers.FindLayer(table.Name);
            if (!record || !record->Layer || record->ReadOnly)
                continue;
            batches_.push_back(std::make_unique<engine::LayerWriteBatch>(*record->Layer));
            engine::ExpectLayerWrites(*record->Layer, Updates);
        }
    }
    // Writes every table's files; false after the failures are shown.
    bool Commit()
    {
        QString failures;
        // Each batch commits in its own try, so a failure in one table does not keep the following
        // tables from being written; the reasons are joined and shown in one box.
        for (auto& batch : batches_) {
            try {
                batch->Commit();
            } catch (const std::exception& e) {
                failures += (failures.isEmpty() ? QString() : QStringLiteral("\r")) + ErrorText(e);
            }
        }
        batches_.clear();
        if (failures.isEmpty())
            return true;
        ShowUpdateError(failures);
        return false;
    }

private:
    std::vector<std::unique_ptr<engine::LayerWriteBatch>> batches_;
};

void UpdateSelected(MapWindowContext& Window)
{
    if (Window.SelectionLayerName() == NoLayerName) {
        ShowWarning(QStringLiteral(
            "Сделайте выделение объектов: кадастровый участок и тот, кем обновить (через Ctrl)."));
        return;
    }
    // Top layer first; a lower layer's selection overrides a higher one's.
    engine::Feature plot, geometry;
    bool hasPlot = false, hasGeometry = false;
    engine::Map& map = Window.Map();
    for (int i = 1; i <= map.Layers().Count(); ++i) {
        engine::Layer& layer = map.Layers().Item(i);
        TMapXLayer* record = FindLayerByName(Window.LayerRecords(), layer.Name());
        if (!IsSelectableVisibleLayer(record))
            continue;
        const engine::Features selected = layer.Selection().Clone();
        if (selected.Count() < 1)
            continue;
        // The layer decides the role: an object of dilanka_cdb is the plot to change, one from
        // another layer brings the new outline. Only the first selected object of a layer counts.
        if (record->Name == PlotTable) {
            plot = selected.Item(1);
            hasPlot = true;
        } else {
            geometry = selected.Item(1);
            hasGeometry = true;
        }
    }
    if (!hasPlot) {
        ShowWarning(QStringLiteral("Участок в кадастровом каталоге не найден."));
        return;
    }
    if (!hasGeometry) {
        ShowWarning(QStringLiteral("Участок для обновления не найден."));
        return;
    }
    if (AskConfirmation(
            QStringLiteral("Обновление в виду сложности делается только для 1го контура участка,\r"
                           "а для других объектов - только общие точки с контуром участка.\r"
                           "Продолжить?"),
            mbOK | mbCancel) == mrCancel)
        return;
    bool done = false;
    {
        TLayersUpdateGuard bracket(Window);
        MapLayersHost& layers = Window;
        done = UpdatePlotGeometry(layers, plot, geometry);
    }
    Window.UpdateSelectionInfo(false);
    if (done)
        ShowInfo(Done);
}

// The catalogue plot under Point: the last object of "dilanka_cdb" found there.
bool PlotAt(MapWindowContext& Window, const engine::Point& Point, engine::Feature& Plot)
{
    bool found = false;
    try {
        TMapXLayer* plots = FindLayerByName(Window.LayerRecords(), PlotTable);
        if (!plots || !plots->Layer)
            return false;
        for (const engine::Feature& f : plots->Layer->SearchAtPoint(Point, 65534))
            if (f.Layer() && f.Layer()->Name() == PlotTable) {
                Plot = f;
                found = true;
            }
    } catch (const std::exception&) {
        return false; // a failing search leaves the object without a plot
    }
    return found;
}

// Runs through the chosen table object by object and stops at the first one that
// UpdatePlotGeometry refuses or fails on. An object with no catalogue plot under its centre is
// passed over silently and does not keep the run from ending as finished.
void UpdateFromTable(MapWindowContext& Window)
{
    TFormGetTables pick(Window.DialogParent());
    pick.SetMultiSelect(false);
    pick.ListBoxFiles->addItems(ListMapLayers(&Window.Map(), Window.LayerRecords(), lfNormal));
    if (engine::RunDialog(pick) != QDialog::Accepted || pick.SelectedNames().isEmpty())
        return;
    TMapXLayer* source = FindLayerByName(Window.LayerRecords(), pick.SelectedNames().first());
    if (!source || !source->Layer)
        return;
    const engine::Features objects = source->Layer->AllFeatures();
    engine::Map& map = Window.Map();
    {
        TLayersUpdateGuard bracket(Window);
        MapLayersHost& layers = Window;
        // Declared after the bracket, so it is destroyed before it: the batches are gone by the
        // time the bracket closes.
        CatalogueBatches batches(layers, objects.Count());
        for (const engine::Feature& object : objects) {
            engine::Feature plot;
            if (!PlotAt(Window, engine::Point(object.CenterX(), object.CenterY()), plot))
                continue;
            if (UpdatePlotGeometry(layers, plot, object))
                continue;
            // The plots updated before it are written; the one that stopped the run is back as it was.
            batches.Commit();
            // The object that stopped the batch is shown, alone in the selection.
            try {
                // A failure to show the object is swallowed; the worker has already told the user
                // the reason for the stop.
                map.Layers().ClearSelection();
                source->Layer->Selection().Add(object);
                map.SetCenterX(object.CenterX());
                map.SetCenterY(object.CenterY());
            } catch (const std::exception&) {
            }
            // The guard is still in scope on this path, so the bracket is ended by hand before the
            // selection info is refreshed.
            bracket.Finish();
            Window.UpdateSelectionInfo(false);
            return;
        }
        // A full run commits its batches here, so the closing message has to wait for the result;
        // Commit shows its own failures.
        if (!batches.Commit()) {
            bracket.Finish();
            Window.UpdateSelectionInfo(false);
            return;
        }
    }
    Window.UpdateSelectionInfo(false);
    ShowInfo(Done);
}

// Checks 1 to 3 on the new outline; false after the warning (or the Cancel of the question).
bool PassesChecks(engine::Map& Map, const engine::Feature& NewGeometry, const PlotUpdateContext& Context)
{
    // Both vertex checks depend on settings. Close vertices refuse the update outright, while
    // unrounded ones only raise a question that the user may accept.
    if (CadastreSettings.CadastreFindDublicates &&
        HasCloseVertices(NewGeometry, Map, CadastreSettings.CadastreFindDublicatesRadius)) {
        ShowWarning(QStringLiteral("Новый участок содержит дубликаты точек."));
        return false;
    }
    if (CadastreSettings.CadastreWarnOnNoRoundPts && HasUnroundedVertices(NewGeometry, CoordPrecision) &&
        AskConfirmation(QStringLiteral("Участок имеет неокругленные точки."), mbOK | mbCancel) == mrCancel)
        return false;
    // The cascade pairs vertices by position, old point 3 with new point 3, so the counts have to
    // agree. The closing point counts too: a closed four-cornered outline gives 5. Two empty
    // contours are equal in size and are caught by the minimum of 2.
    if (Context.OldContour.size() != Context.NewContour.size() || Context.OldContour.size() < 2) {
        ShowWarning(QStringLiteral("Несовпадение кол-ва точек объектов. Обновление невозможно."));
        return false;
    }
    return true;
}

} // namespace

void UpdatePlotFromObject(MapWindowContext& Window, bool FromTable)
{
    if (WorkSetIsOpen(Window))
        return;
    if (FromTable)
        UpdateFromTable(Window);
    else
        UpdateSelected(Window);
}

// Works in two phases. The first try reads, checks and plans, and each way out of it leaves the
// catalogue untouched; the second writes, and a failure there starts the way back. The cascade is
// held by pointer because it is built in the first try and used in the second.
bool UpdatePlotGeometry(MapLayersHost& Layers, const engine::Feature& Plot,
                        const engine::Feature& NewGeometry)
{
    engine::Map& map = Layers.Map();
    NumericCoordSysScope numeric(map);
    std::unique_ptr<PlotUpdateCascade> cascade;
    try {
        TMapXLayer* plots = Layers.FindLayer(PlotTable);
        engine::Dataset* dataset = plots ? plots->GetDataset() : nullptr;
        if (!dataset || !plots->Layer)
            throw PlotUpdateError(QStringLiteral("Слой \"dilanka_cdb\" не загружен."));
        // The plot as stored now: a selection may hold a copy taken before an earlier update.
        const engine::Feature plot = plots->Layer->GetFeatureByID(Plot.FeatureKey());
        PlotUpdateContext context;
        context.OldContour = Contour(plot);
        context.NewContour = Contour(NewGeometry);
        if (!PassesChecks(map, NewGeometry, context))
            return false;
        const QString id = dataset->Value(plot, QStringLiteral("obj_id")).trimmed();
        // The id links the plot to the rows of the dependent tables through parent_id, so a plot
        // without a whole, non-zero number here has nothing to search by.
        if (!IsIntegerText(id) || id == QStringLiteral("0")) {
            ShowWarning(QStringLiteral("Выделенный объект не определен как кадастровый."));
            return false;
        }
        const QString parent = dataset->Value(plot, QStringLiteral("parent_id")).trimmed();
        context.PlotId = id;
        // "0" stands for no quarter: a missing or non-numeric parent_id turns into it, and the
        // cascade then leaves the quarter and its points alone.
        context.ParentId = IsIntegerText(parent) ? parent : QStringLiteral("0");
        cascade = std::make_unique<PlotUpdateCascade>(Layers, std::move(context), plot, NewGeometry);
        cascade->Plan();
    } catch (const std::exception& e) {
        ShowUpdateError(ErrorText(e));
        return false;
    }
    CatalogueRowKeeper keeper(map);
    try {
        cascade->Apply(keeper);
        // Finish stays inside the try, so a failure in it also leads to PutBack.
        keeper.Finish();
        return true;
    } catch (const std::exception& e) {
        QString failures;
        QString text = ErrorText(e);
        // The original reason stays first in the message; what could not be put back is added
        // below it, because the catalogue may then be left partly changed.
        if (!keeper.PutBack(failures))
            text += QStringLiteral("\rНе удалось вернуть прежнее состояние:\r") + failures;
        ShowUpdateError(text);
        return false;
    }
}
