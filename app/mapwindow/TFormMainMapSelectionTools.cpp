// The map window's tools on the current selection: reloading every layer, nudging the selected
// objects with the keyboard, showing them one after another, the summary of counts and areas,
// and copying the selection into a new temporary layer.
#include "app/mapwindow/TFormMainMap.h"
#include "app/dialogs/TFormSelectionTable.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/tables/TableKinds.h"
#include "core/layers/NoLayer.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

namespace {

const QString SummaryCaption = QStringLiteral("Информация о выделении");
// The area unit of the summary: square metres.
constexpr int SquareMetres = 21;

// Returns a separate list that shares ownership of the layers, so a loop over it keeps its order
// and its layers stay alive even if the loop body changes the map's layer collection.
QList<std::shared_ptr<engine::Layer>> LayersInOrder(const engine::Map& Map)
{
    return QList<std::shared_ptr<engine::Layer>>(Map.Layers().begin(), Map.Layers().end());
}

// The selected objects as they are stored now (a plain copy of the selection keeps the geometry
// they had when they were selected).
engine::Features CurrentSelection(const engine::Layer& Layer)
{
    engine::Features current;
    const engine::Selection& selection = Layer.Selection();
    // Selection items are numbered from 1, so the loop includes Count() itself; an empty selection
    // gives an empty collection.
    for (int i = 1; i <= selection.Count(); ++i)
        current.Add(selection.Item(i));
    return current;
}

QString Number4(double Value)
{
    // Format 'f' keeps large areas out of exponent notation and pads to four decimals: 12.5
    // becomes "12.5000".
    return QString::number(Value, 'f', 4);
}

} // namespace

void TFormMainMap::RefreshAllLayers()
{
    // Map layers without a record in this window are skipped.
    for (const auto& layer : LayersInOrder(Map()))
        if (FindRecord(layer->Name()))
            RefreshLayer(*layer, true);
}

// Moves the selected objects of the edit layer by one unit along one axis and stores them one by
// one. If an object fails, the loop stops there, and those before it keep their new position.
void TFormMainMap::NudgeSelection(int Direction)
{
    if (GetEditableSelectionLayer() == NoLayerName)
        return;
    TMapXLayer* rec = FindRecord(FEditLayerName);
    if (!rec || !rec->Layer)
        return;
    struct TStep {
        double DX, DY;
    };
    // Indexed by Direction: 1 and 2 step along X up and down, 3 and 4 along Y. Direction 2 takes
    // steps[2], a shift of (-1, 0); a value outside 1 to 4, such as 5, falls back to the zero step
    // at index 0.
    static const TStep steps[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const TStep step = Direction >= 1 && Direction <= 4 ? steps[Direction] : steps[0];
    BeginUpdate();
    try {
        const engine::Features selected = CurrentSelection(*rec->Layer);
        // Each object is taken by value because Offset changes it while the collection is const;
        // Update then has to follow for the shifted geometry to be stored.
        for (engine::Feature f : selected) {
            f.Offset(step.DX, step.DY);
            f.Update();
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Выполнение перемещения объектов\r") +
                                                QString::fromUtf8(e.what()));
    }
    // Reached after a caught error too, so the BeginUpdate above is always paired for standard
    // exceptions.
    EndUpdate();
}

// Steps through the selection one object per call, with FNextSelIndex remembering the 1-based
// position between calls. With three objects the view visits 1, 2, 3 and then 1 again; with fewer
// than two it stays where it is.
void TFormMainMap::ShowNextSelected()
{
    if (IsNoLayer(FSelectionLayerName))
        return;
    TMapXLayer* rec = FindRecord(FSelectionLayerName);
    if (!rec || !rec->Layer)
        return;
    try {
        const engine::Features selected = CurrentSelection(*rec->Layer);
        if (selected.Count() <= 1)
            return;
        // The selection may have changed since the last call: an index of 5 with three objects
        // left starts again at 1.
        if (FNextSelIndex < 1 || FNextSelIndex > selected.Count())
            FNextSelIndex = 1;
        engine::Rectangle box = selected.Item(FNextSelIndex).Bounds();
        // A point or a flat object gets a box of two map units across.
        if (box.Height() == 0)
            box = engine::Rectangle(box.XMin, box.YMin - 1, box.XMax, box.YMin + 1);
        // Runs after the height check and reuses its result, so a point at (10, 20) first becomes
        // 10, 19, 10, 21 and then 9, 19, 11, 21.
        if (box.Width() == 0)
            box = engine::Rectangle(box.XMin - 1, box.YMin, box.XMin + 1, box.YMax);
        // Saved before the view moves, and after the bounds were read, so an object whose bounds
        // fail leaves the previous-view memory alone.
        SavePreviousView();
        // A value of -1 means the scale is not locked; under a lock the map is centred without
        // zooming.
        if (FLockedScale != -1)
            CenterMapOnRect(Map(), box);
        else
            ZoomToRect(Map(), box);
        // Advanced last, so an object that could not be shown is tried again on the next call.
        FNextSelIndex = FNextSelIndex >= selected.Count() ? 1 : FNextSelIndex + 1;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка MapX"), QString::fromUtf8(e.what()));
    }
}

// Builds the text in one pass over the layers, collecting the per-layer part while the totals add
// up, because the totals are printed first. Errors are left to the caller.
QString TFormMainMap::SelectionSummaryText()
{
    if (IsNoLayer(FSelectionLayerName))
        return QStringLiteral("Нет выделения на карте.");
    engine::Map& map = Map();
    QString perLayer;
    int totalCount = 0;
    double totalArea = 0;
    for (const auto& layer : LayersInOrder(map)) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (!IsSelectableVisibleLayer(rec))
            continue;
        const engine::Features selected = CurrentSelection(*layer);
        if (selected.Count() == 0)
            continue;
        double area = 0;
        for (const engine::Feature& f : selected)
            area += FeatureArea(f, map, SquareMetres);
        // Areas are summed in square metres and divided by 10000 for hectares: 25000 is shown as
        // 25000.0000 and 2.5000.
        perLayer += QStringLiteral("Слой: ") + layer->Name() + QLatin1Char('\r') +
                    QStringLiteral("  Объектов: ") + QString::number(selected.Count()) + QLatin1Char('\r') +
                    QStringLiteral("  Общей площадью: ") + Number4(area) + QStringLiteral(" кв.м. (") +
                    Number4(area / 10000) + QStringLiteral(" га)\r\r");
        totalCount += selected.Count();
        // Adds the unrounded area, so the total can differ in the last digit from the sum of the
        // printed layer figures.
        totalArea += area;
    }
    return QStringLiteral("ВСЕГО: \r  Объектов: ") + QString::number(totalCount) +
           QStringLiteral("\r Общей площадью: ") + Number4(totalArea) + QStringLiteral(" кв.м. ( ") +
           Number4(totalArea / 10000) + QStringLiteral(" га)\r") + QString(35, QLatin1Char('_')) +
           QStringLiteral("\r\rПО СЛОЯМ: \r") + perLayer;
}

void TFormMainMap::ShowSelectionSummary()
{
    QString text;
    try {
        // The text is complete before the viewer opens, so a failure shows just the error. Without
        // a selection the viewer still opens, with the sentence saying so.
        text = SelectionSummaryText();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка MapX"), QString::fromUtf8(e.what()));
        return;
    }
    ShowTextViewer(SummaryCaption, text, false);
}

// Picks a layer as the model for the fields, adds a temporary layer with that structure, then
// copies the selected objects of the visible selectable layers into it.
void TFormMainMap::SelectionToTable()
{
    if (IsNoLayer(FSelectionLayerName))
        return;
    engine::Map& map = Map();

    // The table whose structure the copy takes: the one layer with a selection, else the user's.
    TMapXLayer* source = nullptr;
    int withSelection = 0;
    for (const auto& layer : LayersInOrder(map)) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (IsSelectableVisibleLayer(rec) && layer->Selection().Count() > 0) {
            ++withSelection;
            // Holds the last match, which is meaningful only when the count ends at exactly 1; for
            // none or several the dialog below replaces it.
            source = rec;
        }
    }
    if (withSelection != 1) {
        TFormSelectionTable dialog(ListMapLayers(&map, FLayers, lfNormal), FSelectionLayerName, this);
        if (engine::RunDialog(dialog) != QDialog::Accepted)
            return;
        source = FindRecord(dialog.Chosen());
    }
    if (!source || !source->Layer)
        return;

    QString name;
    MakeUniqueLayerName(map, QStringLiteral("Выделение"), name);
    // Begun after the dialog and the early returns, so those need no EndUpdate; the error exit
    // below calls it itself.
    BeginUpdate();
    TMapXLayer* copy = nullptr;
    try {
        engine::Dataset* dataset = source->GetDataset();
        engine::LayerInfo info(engine::LayerInfo::Temporary);
        info.AddParameter(QStringLiteral("Name"), name);
        info.AddParameter(QStringLiteral("CoordSys"), source->Layer->CoordSys());
        // A source without a dataset gives the new layer an empty field list.
        info.AddParameter(QStringLiteral("Fields"), dataset ? dataset->Fields() : engine::Fields());
        info.AddParameter(QStringLiteral("AutoCreateDataset"), "1");
        info.AddParameter(QStringLiteral("DatasetName"), name);
        info.AddParameter(QStringLiteral("OverwriteFile"), "1");
        map.Layers().Add(info, 1);
        // The layer was added at position 1, so position 1 is where it is picked up again.
        copy = AddLayerRecord(map.Layers().ItemPtr(1));
        copy->Layer->SetSelectable(true);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Создание таблицы"), QString::fromUtf8(e.what())));
        EndUpdate();
        return;
    }

    bool complete = true;
    try {
        for (const auto& layer : LayersInOrder(map)) {
            TMapXLayer* rec = FindRecord(layer->Name());
            // The new layer is now among the map's layers and must not be copied into itself.
            if (rec == copy || !IsSelectableVisibleLayer(rec) || layer->Selection().Count() == 0)
                continue;
            // Caught per layer so that the message can name it; the remaining layers are then
            // skipped, while objects already copied stay.
            try {
                // Values find their fields by name, as for every copy of objects between tables.
                TMapXFeatures objects;
                objects.ReadFeatures(CurrentSelection(*layer), rec->GetDataset());
                engine::Features added = copy->Layer->NoFeatures();
                objects.AddToLayer(*copy, map, added);
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Операция: Копирование объектов на слое: \"") + layer->Name() +
                              QStringLiteral("\"\r") + QString::fromUtf8(e.what()));
                complete = false;
                break;
            }
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Копирование объектов"), QString::fromUtf8(e.what())));
        complete = false;
    }
    // After an incomplete copy the source selection is kept.
    if (complete) {
        try {
            map.Layers().ClearSelection();
        } catch (const std::exception&) {
        }
    }
    // Done after a failed copy as well, since the new layer stays on the map either way.
    RaiseServiceLayers();
    EndUpdate();
    LayersChanged();
}
