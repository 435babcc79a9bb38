/*
 * Finds objects of the editable layer whose coordinate text equals that of a selected object, and
 * selects them instead. SelectDuplicates first copies the selection into its own list, then
 * searches the layer around each remaining source and compares texts. The selection is replaced
 * only after the loop, so a run that finds nothing or stops on a search error leaves it as it was.
 */
#include "construction/DuplicateObjects.h"

#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/MapLayersHost.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"

void SelectDuplicates(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* layer = EditableLayerRecord(w);
    if (!layer)
        return;
    // The selected objects as the layer holds them now.
    engine::Features sources;
    const engine::Selection& selection = layer->Layer->Selection();
    for (int i = 1; i <= selection.Count(); ++i)
        sources.Add(selection.Item(i));
    if (sources.IsEmpty())
        return;
    engine::Features duplicates;
    int count = 0;
    for (int i = 1; i <= sources.Count(); ++i) {
        const engine::Feature source = sources.Item(i);
        QString text;
        try {
            FeatureCoordsToText(source, text);
        } catch (const std::exception&) {
            continue;
        }
        if (text.isEmpty())
            continue;
        engine::Features candidates;
        try {
            // The batch object lives only for the search and is gone before the candidates are
            // compared.
            TBatchAccess batch(layer, 0);
            candidates = layer->Layer->SearchWithinFeature(source, 1);
        } catch (const std::exception& e) {
            ShowError(QString(),
                      QStringLiteral("Ошибка MapX (поиск пересечений): ") + QString::fromUtf8(e.what()));
            return;
        }
        // The source would match its own text and count as a duplicate of itself.
        candidates.Remove(source);
        for (const engine::Feature& candidate : candidates) {
            try {
                QString other;
                FeatureCoordsToText(candidate, other);
                if (other.isEmpty() || other != text || !duplicates.Add(candidate))
                    continue;
                ++count;
                // A duplicate is not searched again; one already searched keeps its place.
                const int at = sources.IndexOf(candidate);
                // Only entries behind i are removed, so the loop index stays valid: with A, B, C
                // and B equal to A, B leaves at i = 1 and i = 2 is then C.
                if (at > i)
                    sources.Remove(candidate);
            } catch (const std::exception&) {
            }
        }
    }
    if (count == 0) {
        ShowInfo(QStringLiteral("Анализ завершен. Не найдено дубликатов."));
        return;
    }
    ShowInfo(QStringLiteral("Анализ завершен. Найдено объектов: ") + QString::number(count) +
             QStringLiteral(". Дождитесь их выделения."));
    Run.Stage = QStringLiteral("Выделение дубликатов объектов");
    w.Map().Layers().ClearSelection();
    layer->Layer->Selection().Replace(duplicates);
    w.SelectionChanged();
}

void RegisterDuplicateObjects()
{
    RegisterGisOperation(moSelectDuplicates, SelectDuplicates);
}
