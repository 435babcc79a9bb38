/*
 * Rebuilds stored map objects from the geometry of the selected ones: conversion between line and
 * region, splitting into parts, merging, cutting overlapping polygons out and joining lines. All
 * of them write to the editable layer, and joining also takes and deletes lines of other layers.
 * Conversion, splitting and cutting plan their results in memory and write them in a second pass,
 * so an exception during planning comes before the first write. Merging and joining store the
 * combined object before they delete its sources.
 */
#include "construction/ObjectRestructuring.h"

#include "construction/FeatureWriting.h"
#include "construction/MapOperation.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"

#include <optional>
#include <vector>

namespace {

using engine::Feature;
using engine::FeatureType;

// The tool numbers with which LayerAdmitsTool is asked whether the layer accepts lines or
// polygons.
constexpr int ToolPolyline = 6;
constexpr int ToolPolygon = 13;
// The unit code for FeatureArea. The areas are only compared with each other or with zero, so what
// matters is that both sides use the same one.
constexpr int SquareKilometres = 15;

const QString NoSuitableObjects = QStringLiteral("На редактируемом слое нет подходящих объектов.\rСделайте "
                                                 "слой редактируемым или измените выделение объектов.\r");

// A changed stored object and what it becomes.
struct TPlannedChange {
    Feature Stored;
    Feature Result;
};

// Codes 8 and 9: the object's parts as one region or one line, its attributes kept.
void ConvertObjects(TOperationRun& Run, bool ToRegion)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* editable = EditableLayerRecord(w);
    if (!editable)
        return;
    // The test is for the type that will be produced, not for the type being converted.
    if (!LayerAdmitsTool(*editable, ToRegion ? ToolPolygon : ToolPolyline))
        return;
    const QList<TTakenObject> objects =
        TakeObjects(w, TObjectScope::EditableLayer, ToRegion ? otPolyline : otRegion);
    if (objects.isEmpty()) {
        ShowWarning(NoSuitableObjects + (ToRegion ? QStringLiteral("Конвертировать можно ломаные.")
                                                  : QStringLiteral("Конвертировать можно многоугольники.")));
        return;
    }
    // A ring needs three points and a line two; shorter parts are not converted.
    const int minimum = ToRegion ? 3 : 2;
    // Cuts the coordinates of one part and, for a region only, closes the ring, because a line may
    // end away from its start.
    const auto piece = [&](const engine::Points& Source) {
        engine::Points points = CutPoints(Source);
        if (ToRegion)
            ClosePointRing(static_cast<int>(FeatureType::Region), points);
        return points;
    };
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    std::vector<TPlannedChange> planned;
    for (const TTakenObject& object : objects) {
        const engine::Parts& parts = object.Feature.Parts();
        // The first part decides whether the object is converted at all, which also keeps made
        // from ending up empty. Towards a region, parts of 4, 2 and 5 points give a region of two
        // parts, while an object starting with a part of 2 points stays as it is.
        if (parts.Count() < 1 || parts.Item(1).Count() < minimum)
            continue;
        engine::Parts made;
        for (int p = 1; p <= parts.Count(); ++p)
            if (parts.Item(p).Count() >= minimum)
                made.Add(piece(parts.Item(p)));
        const engine::Style style = object.Feature.Style();
        planned.push_back(
            {object.Feature, ToRegion ? factory.CreateRegion(made, style) : factory.CreateLine(made, style)});
    }
    RunSteps(w, static_cast<int>(planned.size()),
             [&](int i) { WriteFeatureFrom(w.Map(), planned[size_t(i)].Stored, planned[size_t(i)].Result); });
}

// Code 10: every part of a multi-part object becomes an object; the first keeps the row, the others
// are new rows with the same values.
void Decombine(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* editable = EditableLayerRecord(w);
    if (!editable)
        return;
    const QList<TTakenObject> objects = TakeObjects(w, TObjectScope::EditableLayer, otRegion | otPolyline);
    // The layer is asked once per object type present in the selection. One refusal ends the
    // operation before anything is planned, so a mixed selection is not split halfway.
    bool regionChecked = false, lineChecked = false;
    for (const TTakenObject& object : objects) {
        const bool region = object.Feature.Type() == FeatureType::Region;
        bool& checked = region ? regionChecked : lineChecked;
        if (!checked && !LayerAdmitsTool(*editable, region ? ToolPolygon : ToolPolyline))
            return;
        checked = true;
    }
    struct TPieces {
        Feature Stored;
        std::optional<engine::RowValues> Values;
        QList<Feature> Made;
    };
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    const engine::Dataset* dataset = editable->GetDataset();
    std::vector<TPieces> planned;
    for (const TTakenObject& object : objects) {
        const engine::Parts& parts = object.Feature.Parts();
        // A single part has nothing to split, so the object is not rewritten.
        if (parts.Count() == 1)
            continue;
        const bool region = object.Feature.Type() == FeatureType::Region;
        const engine::Style style = object.Feature.Style();
        TPieces pieces{object.Feature, std::nullopt, {}};
        // The row values are read while planning, before the stored object is rewritten. Without a
        // dataset they stay empty and the new rows are added with a null pointer instead.
        if (dataset)
            pieces.Values = dataset->RowValues(object.Feature);
        for (int p = 1; p <= parts.Count(); ++p) {
            engine::Points points = parts.Item(p);
            if (points.Count() < (region ? 3 : 2))
                continue;
            if (region) {
                ClosePointRing(static_cast<int>(FeatureType::Region), points);
                pieces.Made.append(factory.CreateRegion(points, style));
            } else {
                pieces.Made.append(factory.CreateLine(points, style));
            }
        }
        // An object whose parts are all too short yields no pieces and stays unchanged; this also
        // guarantees that first() below has an element.
        if (!pieces.Made.isEmpty())
            planned.push_back(std::move(pieces));
    }
    for (TPieces& pieces : planned) {
        // With parts of 5, 1 and 4 points, the first part replaces the geometry of the stored row,
        // the second is dropped and the third becomes a new row.
        WriteFeatureFrom(w.Map(), pieces.Stored, pieces.Made.first());
        for (int i = 1; i < pieces.Made.size(); ++i)
            AddFeatureRounded(w.Map(), *editable->Layer, pieces.Made.at(i),
                              pieces.Values ? &*pieces.Values : nullptr);
    }
}

// Code 11: the first selected object takes the parts of the others, which are deleted.
void Combine(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* editable = EditableLayerRecord(w);
    if (!editable)
        return;
    const QList<TTakenObject> objects = TakeObjects(w, TObjectScope::EditableLayer, 0);
    if (objects.isEmpty())
        return;
    Feature first = objects.first().Feature;
    for (int i = 1; i < objects.size(); ++i) {
        const engine::Parts& parts = objects.at(i).Feature.Parts();
        for (int p = 1; p <= parts.Count(); ++p)
            first.Parts().Add(parts.Item(p));
    }
    // The merged object is stored before the sources go: if Update throws, no source has been
    // deleted yet.
    first.Update();
    for (int i = 1; i < objects.size(); ++i)
        editable->Layer->DeleteFeature(objects.at(i).Feature);
    // With a single selected object nothing was deleted, so there is nothing to announce.
    if (objects.size() > 1)
        NotifyFeaturesDeleted(w, editable);
}

// Code 12: the smaller polygons partly within a selected polygon are cut out of it as holes.
void CutNested(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* editable = EditableLayerRecord(w);
    if (!editable)
        return;
    const QList<TTakenObject> objects = TakeObjects(w, TObjectScope::EditableLayer, otRegion);
    if (objects.isEmpty() || !LayerAdmitsTool(*editable, ToolPolygon))
        return;
    engine::Map& map = w.Map();
    engine::FeatureFactory& factory = map.FeatureFactory();
    std::vector<TPlannedChange> planned;
    int count = 0;
    for (const TTakenObject& object : objects) {
        const Feature& outer = object.Feature;
        const engine::Style style = outer.Style();
        const double outerArea = FeatureArea(outer, map, SquareKilometres);
        engine::Features candidates;
        {
            // The batch access lasts for the search alone and is released before the geometry work
            // below.
            TBatchAccess access(editable, 0);
            try {
                candidates = editable->Layer->SearchWithinFeature(outer, 1);
            } catch (const std::exception& e) {
                ShowError(QString(),
                          QStringLiteral("Ошибка MapX (поиск пересечений): ") + QString::fromUtf8(e.what()));
                // A failed search abandons the whole operation, including the changes already
                // planned for earlier polygons, none of which has been written.
                return;
            }
        }
        // The search can return the polygon itself. It would pass the test below, its area being
        // equal to outerArea, and would then be erased from itself.
        candidates.RemoveKey(outer.FeatureKey());
        // The index moves on only when a candidate is kept, because after a removal the next
        // candidate takes the same position.
        for (int i = 1; i <= candidates.Count();) {
            bool keep = false;
            try {
                const Feature& candidate = candidates.Item(i);
                const Feature common = factory.IntersectFeatures(candidate, outer);
                // A common area of zero means the polygons merely touch. For an outer area of 10,
                // a candidate of 4 overlapping by 1 is kept and one of 12 is dropped; equal areas
                // are kept.
                keep = FeatureArea(common, map, SquareKilometres) != 0.0 &&
                       FeatureArea(candidate, map, SquareKilometres) <= outerArea;
            } catch (const std::exception&) {
                // A candidate whose intersection cannot be computed is dropped like an unsuitable
                // one, and the others are still examined.
                keep = false;
            }
            if (keep)
                ++i;
            else
                candidates.RemoveKey(candidates.Item(i).FeatureKey());
        }
        Feature result = outer;
        bool changed = false;
        for (int i = 1; i <= candidates.Count(); ++i) {
            // Each cut starts from the result of the previous one, so the holes add up.
            Feature erased = factory.EraseFeature(result, candidates.Item(i));
            // When nothing would remain, this cut is skipped and the result before it is kept.
            if (erased.Parts().Count() < 1)
                continue;
            erased.SetStyle(style);
            result = erased;
            changed = true;
            // Counts cuts, not distinct polygons: one polygon cut out of two selected ones counts
            // twice.
            ++count;
        }
        if (changed)
            planned.push_back({outer, result});
    }
    // Writing waits until all polygons are worked out, so each search sees the layer as it was at
    // the start.
    for (TPlannedChange& change : planned)
        WriteFeatureFrom(w.Map(), change.Stored, change.Result);
    ShowInfo(QStringLiteral("Завершено. Вырезано объектов: ") + QString::number(count));
}

// Code 70: the selected lines of every layer become one new line of the editable layer.
void JoinLines(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    const QList<TTakenObject> lines = TakeObjects(w, TObjectScope::AllLayers, otPolyline);
    if (lines.size() < 2)
        return;
    TMapXLayer* editable = EditableLayerRecord(w);
    if (!editable)
        throw engine::MapEngineError(QStringLiteral("Сделайте слой редактируемым."));
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    Feature joined = lines.first().Feature;
    // The lines are combined pairwise in the order taken: the first with the second, that result
    // with the third, and so on.
    for (int i = 1; i < lines.size(); ++i)
        joined = factory.CombineFeatures(joined, lines.at(i).Feature);
    joined.SetStyle(lines.first().Feature.Style());
    // The joined line is added before its sources are deleted, so a failure up to here leaves all
    // of them in place.
    AddFeatureRounded(w.Map(), *editable->Layer, joined);
    TMapXLayer* last = nullptr;
    for (const TTakenObject& line : lines) {
        try {
            line.Layer->Layer->Selection().ClearSelection();
            line.Layer->Layer->DeleteFeature(line.Feature);
            // Set only after a successful deletion, so it stays null, and no notice is sent, when
            // no line could be deleted.
            last = line.Layer;
        } catch (const std::exception&) {
            // One line that cannot go does not stop the others.
        }
    }
    if (last)
        NotifyFeaturesDeleted(w, last);
}

} // namespace

void RegisterObjectRestructuring()
{
    // Both conversions share one routine; the flag selects the target type.
    RegisterGisOperation(moToRegion, [](TOperationRun& Run) { ConvertObjects(Run, true); });
    RegisterGisOperation(moToPolyline, [](TOperationRun& Run) { ConvertObjects(Run, false); });
    RegisterGisOperation(moDecombine, Decombine);
    RegisterGisOperation(moCombine, Combine);
    RegisterGisOperation(moCutNested, CutNested);
    RegisterGisOperation(moJoinLines, JoinLines);
}
