/*
 * Recolours the selected objects of the editable layer, drawing one random palette colour for
 * each. The first object's style seeds the main style, the dialog lets the user change it and sets
 * the three options, and the loop then builds a style for each object and writes it back. The
 * options pass through ConstructionParams, so the loop reads what the dialog has stored; the main
 * style is passed by reference instead.
 */
#include "construction/RandomColours.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PaletteColors.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/MapEngineError.h"

namespace {

const QString Operation = QStringLiteral("Раскрасить произвольными цветами");

QString CheckValue(bool On)
{
    return On ? QStringLiteral("1") : QStringLiteral("0");
}

// The dialog "Установить параметры" on MainStyle; false when cancelled. The boxes become the
// remembered options.
bool AskColours(engine::Style& MainStyle)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TConstructionParams& r = ConstructionParams;
    TFormDialog& d = *FormDialog;
    // FormDialog is one shared object, so fields from an earlier use have to go before these are
    // added.
    d.Clear();
    d.SetCaption(QStringLiteral("Установить параметры"));
    // MainStyle is handed to the field itself and nothing is read back for it after OK, unlike the
    // three boxes.
    d.AddField(dfRegionStyle, QStringLiteral("Основной стиль (присвоить всем одинаковый)"),
               QStringLiteral("B0"), MainStyle, true, true, 1);
    d.AddField(dfCheck, QStringLiteral("Оставить стиль как есть, только цвет поменять"), QStringLiteral("B1"),
               CheckValue(r.RandomColoursKeepStyle), true, true, 200);
    d.AddField(dfCheck, QStringLiteral("Разнообразить цвет заливки"), QStringLiteral("B2"),
               CheckValue(r.RandomColoursVaryFill), true, true, 200);
    d.AddField(dfCheck, QStringLiteral("Разнообразить цвет линии"), QStringLiteral("B3"),
               CheckValue(r.RandomColoursVaryLine), true, true, 200);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    r.RandomColoursKeepStyle = d.FieldChecked(QStringLiteral("B1"));
    r.RandomColoursVaryFill = d.FieldChecked(QStringLiteral("B2"));
    r.RandomColoursVaryLine = d.FieldChecked(QStringLiteral("B3"));
    return true;
}

void RandomColours(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (w.EditableLayerName() == NoLayerName)
        return;
    const QList<TTakenObject> objects = TakeObjects(w, TObjectScope::EditableLayer, 0);
    if (objects.isEmpty()) {
        ShowWarning(QStringLiteral("На редактируемом слое нет выделенных объектов.\rСделайте слой "
                                   "редактируемым или измените выделение объектов."));
        return;
    }
    engine::Style main = objects.first().Feature.Style();
    if (!AskColours(main))
        return;
    // Polylines coloured with the main style get the polygons' border line.
    main.SetLineColor(main.RegionBorderColor());
    main.SetLineWidthUnit(main.RegionBorderWidthUnit());
    main.SetLineWidth(main.RegionBorderWidth());
    main.SetLineStyle(main.RegionBorderStyle());
    const TConstructionParams& r = ConstructionParams;

    w.BeginLongOperation(static_cast<int>(objects.size()), false);
    for (const TTakenObject& taken : objects) {
        if (!w.StepLongOperation())
            break;
        const bool done = RunGuarded(Operation, [&] {
            engine::Feature feature = taken.Feature;
            // s is a fresh copy for each object, so a colour set here does not reach main or the
            // next object.
            engine::Style s = r.RandomColoursKeepStyle ? feature.Style() : main;
            int colour = 0;
            RandomPaletteColor(colour);
            // With both boxes off the drawn colour is not used and the object gets s as it is.
            if (r.RandomColoursVaryFill)
                s.SetRegionColor(colour);
            if (r.RandomColoursVaryLine) {
                s.SetRegionBorderColor(colour);
                s.SetLineColor(colour);
            }
            // This return leaves only the lambda, not the loop. A colour has been drawn for the
            // object by then, although it is not used.
            if (feature.Type() != engine::FeatureType::Region &&
                feature.Type() != engine::FeatureType::Polyline)
                return;
            feature.SetStyle(s);
            feature.Update();
        });
        // A failure that left no message does not end the run; the loop goes on with the next
        // object.
        if (!done && !LastMessage.isEmpty())
            return;
    }
}

} // namespace

void RegisterRandomColours()
{
    RegisterGisOperation(moRandomColours, RandomColours);
}
