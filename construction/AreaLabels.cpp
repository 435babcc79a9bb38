/*
 * Writes one text per selected region, at the region's centre, holding its area between a prefix
 * and a suffix. LabelAreas checks the selection, lets AskLabels refresh the remembered parameters,
 * finds the target text layer and then works through the selected regions of all layers.
 * MeasuredRegion supplies the geometry to measure, so rounding affects the number and not the
 * source object. The dialog has to come before the target lookup because it decides the layer
 * name. Settings are shared through ConstructionParams and RememberedParams, so the next dialog
 * opens with the last answers.
 */
#include "construction/AreaLabels.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/UnitCombos.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QComboBox>
#include <optional>

namespace {

// Position code of a text anchored at its centre.
constexpr int CentredText = 5;
// A remembered vertex precision the list does not hold is shown as "as stored".
constexpr int MaxVertexDigits = 4;

// The dialog; false when it was cancelled. The answers become the remembered parameters.
bool AskLabels(MapLayersHost& Window)
{
    TConstructionParams& r = ConstructionParams;
    // The dialog works with this local style, which is stored only after OK; cancelling leaves the
    // remembered one as it was.
    engine::Style style = RememberedParams.AreaLabelTextStyle;
    TFormDialog& d = BeginTableDialog(Window, QStringLiteral("Проставить площади"), r.TargetLayerName,
                                      dfTextStyle, QStringLiteral("Стиль текста"), style);
    d.AddField(dfCombo, QStringLiteral("В единицах измерения"), QStringLiteral("B2"), QString(), true, true,
               170);
    FillUnitCombo(2, qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B2"))), r.AreaLabelUnit);
    d.AddField(dfEdit, QStringLiteral("Добавить текст до"), QStringLiteral("B3"), r.AreaLabelPrefix, false,
               true, 50);
    d.AddField(dfEdit, QStringLiteral("Добавить текст после"), QStringLiteral("B4"), r.AreaLabelSuffix, false,
               true, 50);
    d.AddField(dfCombo, QStringLiteral("Кол-во знаков после запятой"), QStringLiteral("B5"),
               QString::number(r.AreaLabelDigits), true, true, 50);
    d.AddComboItems(QStringLiteral("B5"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("3"), QStringLiteral("4")});
    // A remembered 3 is shown as 3, while 6 exceeds MaxVertexDigits and is shown as -1; accepting
    // the dialog unchanged then stores -1.
    const int shownPrecision = r.AreaLabelVertexDigits > MaxVertexDigits ? -1 : r.AreaLabelVertexDigits;
    d.AddField(dfCombo, QStringLiteral("Точность коор-ты каждой точки (знаков после запятой)"),
               QStringLiteral("B7"), QString::number(shownPrecision), true, true, 50);
    d.AddComboItems(QStringLiteral("B7"), {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"),
                                           QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    r.TargetLayerName = ChosenDialogTable(d);
    QString text;
    RememberedParams.AreaLabelTextStyle = style;
    r.AreaLabelUnit =
        ChosenUnitCode(2, qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B2"))), r.AreaLabelUnit);
    d.GetFieldText(QStringLiteral("B3"), r.AreaLabelPrefix);
    d.GetFieldText(QStringLiteral("B4"), r.AreaLabelSuffix);
    bool ok = false;
    d.GetFieldText(QStringLiteral("B5"), text);
    // Text that is not an integer leaves the remembered number of decimals in place. The vertex
    // precision below is stricter and throws instead.
    const int digits = text.trimmed().toInt(&ok);
    if (ok)
        r.AreaLabelDigits = digits;
    d.GetFieldText(QStringLiteral("B7"), text);
    const int precision = text.trimmed().toInt(&ok);
    if (!ok)
        throw engine::MapEngineError(QStringLiteral("\"") + text +
                                     QStringLiteral("\" не является целым числом."));
    r.AreaLabelVertexDigits = precision;
    return true;
}

// The region measured for the label: the region itself, or a copy with its vertices rounded to
// Digits decimals that keeps only parts of at least three vertices (none when no part is left).
std::optional<engine::Feature> MeasuredRegion(engine::Map& Map, const engine::Feature& Region, int Digits)
{
    // -1 means the vertices as stored; on this path short parts are not filtered out either.
    if (Digits == -1)
        return Region;
    engine::Parts kept;
    for (int p = 1; p <= Region.Parts().Count(); ++p) {
        const engine::Points& stored = Region.Parts().Item(p);
        // Fewer than three vertices enclose no area. The stored count decides: vertices that
        // become equal by rounding still stay in the part.
        if (stored.Count() < 3)
            continue;
        engine::Points rounded;
        for (int i = 1; i <= stored.Count(); ++i)
            rounded.AddXY(RoundCoord(Digits, stored.X(i)), RoundCoord(Digits, stored.Y(i)));
        kept.Add(rounded);
    }
    if (kept.Count() == 0)
        return std::nullopt;
    return Map.FeatureFactory().CreateRegion(kept);
}

} // namespace

void LabelAreas(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (!SelectionLayerRecord(w))
        return;
    if (!AskLabels(w))
        return;
    // A reference to the object AskLabels has just filled, so the accepted answers apply to this
    // run.
    const TConstructionParams& r = ConstructionParams;
    TMapXLayer* target = TargetLayerRecord(w, r.TargetLayerName, mtText);
    if (!target)
        return;
    const QList<TTakenObject> taken = TakeObjects(w, TObjectScope::AllLayers, otRegion);
    engine::Map& map = w.Map();
    engine::Style style;
    // The style is scaled once, before the loop, and shared by all labels of the run.
    CopyStyleScaled(RememberedParams.AreaLabelTextStyle, style, w.DistancePerCm());
    // Layer by layer: a failure ends the run, the labels made before stay.
    for (qsizetype i = 0; i < taken.size();) {
        const TMapXLayer* layer = taken.at(i).Layer;
        // [i, end) is a run of neighbouring objects from one layer. Layers A, A, B give the ranges
        // [0, 2) and [2, 3), each with its own guarded stage.
        qsizetype end = i;
        while (end < taken.size() && taken.at(end).Layer == layer)
            ++end;
        const bool done = RunGuarded(Run.Stage, [&] {
            const engine::CoordSys numeric = map.NumericCoordSys();
            for (qsizetype k = i; k < end; ++k) {
                // Each pass starts from the numeric system read before the loop, so the centre
                // read here and the point given to the label are in the same system.
                map.SetNumericCoordSys(numeric);
                const engine::Feature& region = taken.at(k).Feature;
                // The centre comes from the stored region, not the rounded copy, so the label's
                // place does not depend on the chosen precision.
                const engine::Point centre(region.CenterX(), region.CenterY());
                const std::optional<engine::Feature> measured =
                    MeasuredRegion(map, region, r.AreaLabelVertexDigits);
                // A region left without parts still gets a label, with an area of 0.
                const double area = measured ? FeatureArea(*measured, map, r.AreaLabelUnit) : 0.0;
                const QString text =
                    r.AreaLabelPrefix + FloatToStrFixed(r.AreaLabelDigits, area) + r.AreaLabelSuffix;
                engine::Feature label = target->Layer->AddFeature(
                    map.FeatureFactory().CreateText(centre, text, CentredText, style));
                // The position is set again on the object the layer returned, and Update must
                // follow to write it.
                SetFeaturePoint(label, map, centre);
                label.Update();
            }
            map.SetNumericCoordSys(numeric);
        });
        // Only a failure that left a message ends the run; one without a message goes on to the
        // next layer's objects.
        if (!done && !LastMessage.isEmpty())
            return;
        i = end;
    }
}

void RegisterAreaLabels()
{
    RegisterGisOperation(moLabelAreas, LabelAreas);
}
