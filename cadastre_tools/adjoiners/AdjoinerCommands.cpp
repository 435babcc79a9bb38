/*
 * Runs two map-window commands on stored neighbour records. The first goes from a plot feature to
 * its layer record, then to the plot's identifier and to the rows that refer to it, and opens a
 * dialog on those rows; each step relies on the checks before it. The second sets the rules for
 * collecting the selected objects and hands the resulting identifiers and objects to the label
 * editor.
 */
#include "cadastre_tools/adjoiners/AdjoinerCommands.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/AdjoinerLabels.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/SelectedCatalogueObjects.h"
#include "cadastre_tools/adjoiners/TFormAdjoinView.h"
#include "core/base/Messages.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"
#include "engine/view/EngineDialog.h"

namespace {

const QString ObjId = QStringLiteral("obj_id");
const QString Zero = QStringLiteral("0");

} // namespace

void ShowAdjoinerInfo(MapWindowContext& Window, const engine::Feature* Feature, bool AtCursor,
                      bool FromSelection)
{
    // A given feature is taken as it is; the pick is tried only without one, and its failure ends
    // the command without a message.
    engine::Feature plot;
    if (Feature)
        plot = *Feature;
    else if (!Window.PickFeature(AtCursor, FromSelection, plot))
        return;
    // The catalogue and work-set flags are on the window's layer record, not on the engine layer,
    // hence the lookup by name. A feature without a layer ends in the same warning as one from a
    // foreign layer.
    TMapXLayer* plots = plot.Layer() ? Window.FindLayer(plot.Layer()->Name()) : nullptr;
    if (!plots || (!plots->IsCatalogue && !plots->IsWorkSet)) {
        ShowWarning(QStringLiteral("Выделите объект из кадастрового каталога."));
        return;
    }
    if (plots->WorkTableName() != QLatin1String("dilanka")) {
        ShowWarning(QStringLiteral("Выделите участок."));
        return;
    }
    QString id;
    ReadFeatureIdField(*plots, plot, id, ObjId);
    // Stops here because the search below would otherwise look for rows whose parent_id is 0.
    if (id == Zero) {
        ShowWarning(QStringLiteral("Выделенный объект не содержит кадастровой информации."));
        return;
    }
    // The neighbours come from the same source as the plot: smezhiniki_cdb for a catalogue layer,
    // smezhiniki for a work set. A layer with both flags counts as catalogue.
    TMapXLayer* adjoiners =
        FindLayerByName(Window.LayerRecords(),
                        plots->IsCatalogue ? QStringLiteral("smezhiniki_cdb") : QStringLiteral("smezhiniki"));
    if (!adjoiners || !adjoiners->Layer || !adjoiners->GetDataset()) {
        ShowWarning(QStringLiteral("Слой смежников не загружен."));
        return;
    }
    engine::Features rows;
    // A failed query is reported with the layer and the identifier; a query that finds nothing is
    // no error and gets its own warning below.
    try {
        rows = FindObjectsById(*adjoiners, QStringLiteral("parent_id"), id);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Запрос смежников на слое: \"") +
                                                adjoiners->Name + QStringLiteral("\" для участка с ID: ") +
                                                id + QStringLiteral(".\r") + QString::fromUtf8(e.what()));
        return;
    }
    if (rows.IsEmpty()) {
        ShowWarning(QStringLiteral("Смежники не созданы."));
        return;
    }
    // Cleared only once there are rows to show, so the refusals above leave the selection as it
    // was.
    adjoiners->Layer->Selection().ClearSelection();
    TFormAdjoinView view(Window.DialogParent());
    view.FMapWindow = &Window;
    if (!view.Fill(id, plots, rows, adjoiners))
        return;
    view.FReadOnly = adjoiners->IsReadOnly();
    engine::RunDialog(view);
}

void SetAdjoinerLabelsVisibilityForSelection(MapWindowContext& Window)
{
    if (IsNoLayer(Window.SelectionLayerName())) {
        ShowWarning(QStringLiteral("Выделите смежника(ов) из кадастрового каталога."));
        return;
    }
    TCatalogueSelectionRules rules;
    // An empty text accepts the layer; any other text is the reason for refusing it.
    rules.LayerProblem = [](const TMapXLayer& Layer) {
        return Layer.WorkTableName() == QLatin1String("smezhiniki") ? QString()
                                                                    : QStringLiteral("Не слой смежников.");
    };
    rules.ZeroIdWarning = QStringLiteral("Некоторые объекты из выделенных не являются смежниками участка.");
    rules.NoneWarning = QStringLiteral("Объекты смежников не найдены.");
    // Several rows of one owner are one owner.
    rules.UniqueIds = true;
    const std::optional<TSelectedCatalogueObjects> selected = SelectedCatalogueObjects(Window, rules);
    // Without a result the command ends here, and the label editor is not opened.
    if (!selected)
        return;
    EditAdjoinerLabelsVisibility(Window, selected->Ids, selected->Objects);
}
