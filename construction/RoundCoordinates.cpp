/*
 * Rounds the coordinates of the selected objects in place. The steps run in a fixed order: find
 * the editable layer, take its selected objects, ask for the decimals and the method, then rewrite
 * and update each object within one guard. The dialog leaves its answers in CoordDigits and
 * ConstructionParams, which the rounding reads only after the dialog was accepted. Both outlast
 * the run, so the next dialog opens with the last choice.
 */
#include "construction/RoundCoordinates.h"

#include "construction/ConstructionSettings.h"
#include "construction/CoordinateRecalc.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"

#include <QComboBox>

namespace {

const QString Operation = QStringLiteral("Округление координат");

// The dialog "Округление координат"; false when cancelled. The decimals become CoordDigits.
bool AskRounding()
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(Operation);
    d.AddField(dfCombo, QStringLiteral("Округлить до знаков после запятой"), QStringLiteral("B0"), QString(),
               true, true, 50);
    // The items stand in the order of their values, so an item's index is the number of decimals;
    // another order would break both uses of the index below.
    d.AddComboItems(QStringLiteral("B0"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("3"), QStringLiteral("4")});
    // A fixed list keeps out typed text, which would have no index.
    if (auto* combo = qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B0"))))
        combo->setEditable(false);
    // A remembered value outside the list, say 6, shows as 2; an OK then stores the 2.
    d.SetComboIndex(QStringLiteral("B0"), CoordDigits >= 0 && CoordDigits <= 4 ? CoordDigits : 2);
    d.AddField(dfLabel,
               QStringLiteral("Возможности округления зависят от проекции слоя.\rТочность до 4-го знака "
                              "возможна при диапазоне в 1 000 000 м."),
               QStringLiteral("B1"), QString(), false, true, 400);
    d.AddField(dfCheck, QStringLiteral("Округлять как ArcGIS"), QStringLiteral("B2"),
               ConstructionParams.RoundLikeArcGis ? QStringLiteral("1") : QStringLiteral("0"), true, true,
               150);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    const int digits = d.FieldItemIndex(QStringLiteral("B0"));
    // An index of -1, when nothing is chosen, leaves CoordDigits alone.
    if (digits >= 0 && digits <= 4)
        CoordDigits = digits;
    ConstructionParams.RoundLikeArcGis = d.FieldChecked(QStringLiteral("B2"));
    return true;
}

void RoundCoordinates(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    if (w.EditableSelectionLayerName() == NoLayerName)
        return;
    TMapXLayer* layer = EditableLayerRecord(w);
    if (!layer)
        return;
    const QList<TTakenObject> objects = TakeObjects(w, TObjectScope::EditableLayer, 0);
    if (objects.isEmpty()) {
        ShowWarning(QStringLiteral("На редактируемом слое нет выделенных объектов.\rСделайте слой "
                                   "редактируемым или измените выделение объектов."));
        return;
    }
    if (!AskRounding())
        return;
    const int digits = CoordDigits;
    const bool arcGis = ConstructionParams.RoundLikeArcGis;
    engine::Map& map = w.Map();
    RunGuarded(Operation, [&] {
        TBatchAccess batch(layer, 1);
        // object is a copy, since its feature is rewritten and the list is const. The guard
        // surrounds the whole loop, so a failure on one object also ends the work on those after
        // it.
        for (TTakenObject object : objects) {
            RewriteFeaturePoints(object.Feature, map, false, [&](const engine::Point& P) {
                double x = P.X, y = P.Y;
                // RoundXYByDigits changes the pair in place and is not handed digits; RoundCoord
                // rounds one value, so 12.3471 with two digits becomes 12.35.
                if (arcGis) {
                    RoundXYByDigits(x, y);
                } else {
                    x = RoundCoord(digits, x);
                    y = RoundCoord(digits, y);
                }
                return engine::Point(x, y);
            });
            object.Feature.Update();
        }
    });
}

} // namespace

void RegisterRoundCoordinates()
{
    RegisterConstruction(moRoundCoordinates, RoundCoordinates);
}
