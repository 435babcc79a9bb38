/*
 * Moves the selected objects of the editable layer in two stages that meet in ConstructionParams
 * and in the window's operation target. The first stage checks the selection, asks for the
 * parameters and then either starts the second stage at once or opens a mouse phase to collect the
 * points. The second stage builds one transform from the remembered coordinates and runs it over
 * the selection, object by object, writing each one back. The point rewrite at the end of the file
 * takes any point function, so other coordinate operations can use it with their own rule.
 */
#include "construction/CoordinateRecalc.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/RecalcTransform.h"
#include "construction/TFormGeoBuildRecalc.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

const QString Operation = QStringLiteral("Перерасчет координат");
const unsigned MovableTypes = otRegion | otPolyline | otSymbol | otText;

// The dialog, filled from and read back into the remembered values; false when cancelled.
bool AskRecalc(MapWindowContext& Window)
{
    // A reference, so the values read back after acceptance are already the remembered ones. A
    // cancelled dialog returns before any of them is written.
    TConstructionParams& r = ConstructionParams;
    TFormGeoBuildRecalc d(Window.DialogParent()->window());
    d.FLoading = true;
    d.ComboBoxSet->setCurrentIndex(r.RecalcMode);
    d.ComboBoxAction->setCurrentIndex(r.RecalcAction);
    d.SetCoords(r.RecalcCoords);
    d.CheckBoxQuick->setChecked(r.RecalcQuick);
    d.FLoading = false;
    if (engine::RunDialog(d) != QDialog::Accepted)
        return false;
    r.RecalcAction = d.ComboBoxAction->currentIndex();
    r.RecalcMode = d.ComboBoxSet->currentIndex();
    // "Ок" let only numbers through.
    d.ReadCoords(r.RecalcCoords);
    r.RecalcQuick = d.CheckBoxQuick->isChecked();
    return true;
}

// First stage: changes no object, only leaves the parameters and the target for
// RecalcCoordinatesApply.
void RecalcCoordinates(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (w.EditableSelectionLayerName() == NoLayerName)
        return;
    TMapXLayer* layer = EditableLayerRecord(Run.Layers);
    if (!layer)
        return;
    const engine::Features selected = layer->Layer->Selection().Clone();
    if (selected.Count() == 0)
        return;
    // Every drawable object has to be admitted by the layer before the dialog opens. Types without
    // a drawing tool (0) pass here and are left out when the objects are gathered for the move.
    for (int i = 1; i <= selected.Count(); ++i) {
        const int tool = DrawingToolOfType(selected.Item(i).Type());
        if (tool != 0 && !LayerAdmitsTool(*layer, tool))
            return;
    }
    // Only the first object decides here: a selection that starts with a movable object goes on
    // even if unsupported types follow.
    if (DrawingToolOfType(selected.Item(1).Type()) == 0) {
        ShowWarning(
            QStringLiteral("Выделенный объект не является ломаной, многоугольником, символом, текстом."));
        return;
    }
    if (!AskRecalc(w))
        return;
    // The target serves to find the layer again in the second stage, which then reads that layer's
    // selection anew, so all selected objects move and not just this one.
    w.OperationTarget() = selected.Item(1);
    const TConstructionParams& r = ConstructionParams;
    // Mode 1 already has its coordinates from the dialog, so no clicks are needed.
    if (r.RecalcMode == 1) {
        w.RunConstruction(moRecalcCoordinatesApply);
        return;
    }
    StartMousePhase(w, r.RecalcAction == int(TRecalcAction::Rotate) ? ctRecalcRotate : ctRecalcShift);
}

// Second stage, run directly after the dialog or once the points are there. It depends on the
// target set by RecalcCoordinates and returns quietly without one.
void RecalcCoordinatesApply(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    engine::Layer* owner = w.OperationTarget()->Layer();
    TMapXLayer* layer = owner ? FindLayerByName(w.LayerRecords(), owner->Name()) : nullptr;
    if (!layer || !layer->Layer)
        return;
    TConstructionParams& r = ConstructionParams;
    const auto action = static_cast<TRecalcAction>(r.RecalcAction);
    if (r.RecalcMode == 0) {
        // The clicked points become the remembered ones.
        const bool shift = action == TRecalcAction::Shift;
        engine::Points points;
        // Leaving here keeps the remembered coordinates untouched, as they are overwritten only
        // after all the points have been read.
        if (action == TRecalcAction::Fit || !ReadReferencePoints(w, shift ? 2 : 3, points))
            return;
        const int first = shift ? rcShiftStart : rcRotateCentre;
        // Points count from 1 and fill X, Y pairs: for a shift, point 2 (i = 1) goes to slots
        // first + 2 and first + 3.
        for (int i = 0; i < (shift ? 2 : 3); ++i) {
            r.RecalcCoords[first + 2 * i] = points.Item(i + 1).X;
            r.RecalcCoords[first + 2 * i + 1] = points.Item(i + 1).Y;
        }
    }
    TRecalcTransform transform;
    // The error is thrown inside RunGuarded so that it takes the same route as a failure in the
    // move itself.
    if (!MakeRecalcTransform(action, r.RecalcCoords, transform)) {
        RunGuarded(Operation, [] { throw engine::MapEngineError(QStringLiteral("Точки совпадают.")); });
        return;
    }
    w.SetBuildMessage(transform.Message());
    w.SendToMain(WM_MAP_BUILD_MESSAGE, 1);

    // The objects are gathered before the first write, so the loop does not depend on the
    // selection staying as it is while features are updated.
    QList<engine::Feature> objects;
    const engine::Features selected = layer->Layer->Selection().Clone();
    for (int i = 1; i <= selected.Count(); ++i)
        if (DrawingToolOfType(selected.Item(i).Type()) != 0)
            objects.append(selected.Item(i));
    engine::Map& map = w.Map();
    const bool quick = r.RecalcQuick;
    RunGuarded(Operation, [&] {
        // Declared before the batch, so on leaving, also by an exception, the batch is destroyed
        // first and the access last.
        TBatchAccess access(layer, 1);
        // The table's files are brought up to date once, after the last object (or at "Стоп").
        engine::LayerWriteBatch batch(*layer->Layer);
        RunSteps(Run.Layers, int(objects.size()), [&](int i) {
            engine::Feature& f = objects[i];
            RecalcFeature(f, map, transform, quick);
            f.Update();
        });
        batch.Commit();
    });
}

} // namespace

void RewriteFeaturePoints(engine::Feature& Feature, engine::Map& Map, bool FirstOfPartOnly,
                          const std::function<engine::Point(const engine::Point&)>& Move)
{
    // Stored coordinates are cut before Move sees them, so the result is computed from the cut
    // values.
    const auto cut = [](const engine::Point& P) { return engine::Point(TruncCoord(P.X), TruncCoord(P.Y)); };
    switch (Feature.Type()) {
    case engine::FeatureType::Region:
    case engine::FeatureType::Polyline: {
        // A reference into the feature: assigning to its list changes the feature's own points.
        engine::Parts& parts = Feature.Parts();
        for (int p = 1; p <= parts.Count(); ++p) {
            engine::PointList& list = parts.Item(p).List();
            for (qsizetype i = 0; i < list.size(); ++i) {
                const engine::Point moved = Move(cut(list[i]));
                // The system is chosen around the moved point, so it has to follow Move and
                // precede the store. With FirstOfPartOnly, 3 parts of 100 points need 3 calls
                // instead of 300.
                if (i == 0 || !FirstOfPartOnly)
                    UseLocalCoordSys(Map, moved);
                list[i] = moved;
            }
        }
        break;
    }
    case engine::FeatureType::Symbol:
    case engine::FeatureType::Text: {
        const engine::Point moved = Move(cut(Feature.Point()));
        UseLocalCoordSys(Map, moved);
        Feature.SetPoint(moved);
        break;
    }
    default:
        break;
    }
}

void RecalcFeature(engine::Feature& Feature, engine::Map& Map, const TRecalcTransform& Transform, bool Quick)
{
    // Quick becomes FirstOfPartOnly: it saves changes of the numeric system, while each point is
    // still transformed and rounded.
    RewriteFeaturePoints(Feature, Map, Quick, [&Transform](const engine::Point& P) {
        double x = P.X, y = P.Y;
        Transform.Apply(x, y);
        return engine::Point(RoundCoord(-1, x), RoundCoord(-1, y));
    });
}

void RegisterCoordinateRecalc()
{
    RegisterConstruction(moRecalcCoordinates, RecalcCoordinates);
    RegisterConstruction(moRecalcCoordinatesApply, RecalcCoordinatesApply);
}
