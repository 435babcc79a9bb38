/*
 * Builds polygons at a set distance around the selected objects and adds them to the editable
 * layer. BuildBufferZones checks the layer and the selection before AskBuffer opens the dialog,
 * then makes either one common buffer or one per object. AddBuffer gets the outline from
 * BufferParts, creates the region in the given style and rounds its coordinates once it is on the
 * layer. Radius, unit, segments and mode pass from the dialog to the calculation through
 * ConstructionParams. A buffer that cannot be built raises MapEngineError before anything is added
 * for it.
 */
#include "construction/BufferZones.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/UnitCombos.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QComboBox>
#include <algorithm>
#include <cmath>

namespace {

// These limits match the range named in the dialog's field label; change them together.
constexpr int MinSegments = 3;
constexpr int MaxSegments = 100;

// The dialog "Создание буферных зон"; false when cancelled. The answers become the remembered values.
bool AskBuffer(int ObjectCount)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TConstructionParams& r = ConstructionParams;
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Создание буферных зон"));
    d.AddField(dfEdit, QStringLiteral("Радиус"), QStringLiteral("B0"), FloatToStrGeneral(r.BufferRadius),
               true, true, 50);
    d.SetEditFilter(QStringLiteral("B0"), 1);
    d.AddField(dfCombo, QStringLiteral("В единицах измерения"), QStringLiteral("B1"), QString(), true, true,
               170);
    // The same pointer fills the list before the dialog is shown and reads the choice after it;
    // without a combo box the remembered unit stays.
    auto* units = qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B1")));
    if (units)
        FillUnitCombo(0, units, r.BufferUnit);
    d.AddField(dfEdit, QStringLiteral("Сегментов на окружность (от 3 до 100)"), QStringLiteral("B2"),
               QString::number(r.BufferSegments), true, true, 50);
    d.SetEditFilter(QStringLiteral("B2"), 0);
    // With one object both modes mean the same, so the choice is disabled and shows the first
    // entry.
    const bool single = ObjectCount == 1;
    d.AddField(dfCombo, QStringLiteral("Строить буфер для объектов"), QStringLiteral("B3"), QString(), true,
               !single, 150);
    d.AddComboItems(QStringLiteral("B3"),
                    {QStringLiteral("Каждого отдельно"), QStringLiteral("Всех вместе")});
    d.SetComboIndex(QStringLiteral("B3"), single ? 0 : r.BufferMode);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    QString text;
    d.GetFieldText(QStringLiteral("B0"), text);
    ReadTypedNumber(text, r.BufferRadius);
    if (units)
        r.BufferUnit = ChosenUnitCode(0, units, r.BufferUnit);
    d.GetFieldText(QStringLiteral("B2"), text);
    bool ok = false;
    // Parsed as 64-bit and clamped before the cast, so 5000000000 becomes 100 instead of
    // overflowing an int, and 1 becomes 3. Text that does not parse keeps the remembered count.
    const qlonglong segments = text.trimmed().toLongLong(&ok);
    if (ok)
        r.BufferSegments = static_cast<int>(std::clamp<qlonglong>(segments, MinSegments, MaxSegments));
    // Clamped once more for the case where nothing was parsed, since the remembered start value
    // comes from ConversionResolution and not from this dialog.
    r.BufferSegments = std::clamp(r.BufferSegments, MinSegments, MaxSegments);
    const int mode = d.FieldItemIndex(QStringLiteral("B3"));
    // An index outside the two entries, such as that of an empty choice, leaves the mode as it
    // was.
    if (mode == 0 || mode == 1)
        r.BufferMode = mode;
    return true;
}

// The buffer of Objects as parts: the work map's buffer for plane layers, the engine's otherwise.
engine::Parts BufferParts(engine::Map& Map, const engine::Features& Objects, bool Plane)
{
    const TConstructionParams& r = ConstructionParams;
    engine::Parts parts;
    if (Plane) {
        // The result is owned here and freed at the end of the branch, so its parts are copied
        // into engine points first. Parts are numbered from 1.
        const std::unique_ptr<TMapXFeature> buffer =
            BufferFeatures(Objects, r.BufferUnit, r.BufferSegments, r.BufferRadius);
        if (!buffer)
            throw engine::MapEngineError(QStringLiteral("Буфер не построен."));
        for (int i = 1; i <= buffer->Parts.Count; ++i) {
            engine::Points points;
            PartToPoints(buffer->Parts, i, points);
            parts.Add(points);
        }
    } else {
        const engine::Feature buffer =
            Map.FeatureFactory().BufferFeatures(Objects, r.BufferRadius, r.BufferUnit, r.BufferSegments);
        parts = buffer.Parts();
    }
    // Checked for both branches, so the caller can rely on at least one part and no empty region
    // reaches the layer.
    if (parts.Count() == 0)
        throw engine::MapEngineError(QStringLiteral("Буфер не построен."));
    return parts;
}

// BufferParts runs before AddFeature, so its exception leaves the layer without a new object. The
// rounding is applied to the added object and needs the Update after it to be written.
void AddBuffer(MapLayersHost& Window, TMapXLayer& Layer, const engine::Features& Objects, bool Plane,
               const engine::Style& Style)
{
    engine::Map& map = Window.Map();
    const engine::Feature region = map.FeatureFactory().CreateRegion(BufferParts(map, Objects, Plane), Style);
    engine::Feature added = Layer.Layer->AddFeature(region);
    RoundFeatureCoords(added, nullptr, map, false);
    added.Update();
}

} // namespace

void BuildBufferZones(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    TMapXLayer* layer = EditableLayerRecord(w);
    if (!layer)
        return;
    // The buffers are regions, so the layer must admit polygons whatever kinds of objects are
    // selected.
    if (!LayerAdmitsTool(*layer, mtPolygon))
        return;
    // The list is taken before any buffer is added. The buffers go to the same layer, and working
    // from this fixed list keeps them from being buffered in turn.
    const QList<TTakenObject> taken =
        TakeObjects(w, TObjectScope::EditableLayer, otSymbol | otPolyline | otRegion | otText);
    if (taken.isEmpty()) {
        ShowWarning(
            QStringLiteral("На редактируемом слое нет подходящих объектов.\rСделайте слой редактируемым "
                           "или измените выделение объектов.\rБуфер создается для: точка, текст, "
                           "ломаная, многоугольник."));
        return;
    }
    if (!AskBuffer(static_cast<int>(taken.size())))
        return;
    // Decided once from the target layer; coordinate system type 0 selects the plane calculation
    // for all buffers of the run.
    const bool plane = layer->Layer->CoordSys().Type() == 0;
    // With a single object the common mode falls through to the loop below, which gives that
    // object its one buffer.
    if (ConstructionParams.BufferMode == 1 && taken.size() > 1) {
        engine::Features all;
        for (const TTakenObject& t : taken)
            all.Add(t.Feature);
        AddBuffer(w, *layer, all, plane, taken.first().Feature.Style());
        return;
    }
    for (const TTakenObject& t : taken) {
        // A fresh collection per object keeps the buffers separate: three selected points give
        // three regions, even where they overlap.
        engine::Features one;
        one.Add(t.Feature);
        AddBuffer(w, *layer, one, plane, t.Feature.Style());
    }
}

void RegisterBufferZones()
{
    RegisterGisOperation(moBufferZones, BuildBufferZones);
}
