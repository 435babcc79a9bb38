/*
 * Builds parallel shifts, parallel sides and perpendiculars from one selected line or region. Each
 * construction is split over several registered steps: the first checks the selection and stores
 * the object as the window's OperationTarget, and a later one does the building after a dialog, a
 * click or a mouse phase. Between the steps the object waits in the window, and the chosen modes,
 * distances and side wait in ConstructionParams. The later steps therefore return at once when no
 * target is set, and fetch the editable layer anew where they need it.
 */
#include "construction/SideConstructions.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/MouseConstruction.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "construction/SidePick.h"
#include "construction/TFormGeoBuildParallel.h"
#include "construction/TFormGeoBuildParallelBySide.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using engine::Point;

const QString NotLineOrRegion = QStringLiteral("Выделенный объект не является ломаной или многоугольником.");
const QString NoParts = QStringLiteral("Объект не имеет полигонов.");

bool IsLineOrRegion(const engine::Feature& F)
{
    return F.Type() == engine::FeatureType::Polyline || F.Type() == engine::FeatureType::Region;
}

// The drawing tool whose objects a layer must admit to take the object's kind.
int KindTool(const engine::Feature& F)
{
    return F.Type() == engine::FeatureType::Region ? mtPolygon : mtLine;
}

// The one selected object of the editable layer, a polyline or region with parts that the layer
// admits; false after the warning that refused it (or silently without such a selection).
bool TakeSideObject(MapWindowContext& Window, engine::Feature& Object)
{
    MapLayersHost& layers = Window;
    TMapXLayer* layer = EditableLayerRecord(layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(Window, layer->Name, 1, selected))
        return false;
    // Collection items count from 1; exactly one object was asked for.
    const engine::Feature f = selected.Item(1);
    if (!IsLineOrRegion(f)) {
        ShowWarning(NotLineOrRegion);
        return false;
    }
    if (f.Parts().Count() == 0) {
        ShowWarning(NoParts);
        return false;
    }
    if (!LayerAdmitsTool(*layer, KindTool(f)))
        return false;
    // Set only after every test has passed, so a refused object does not reach the caller.
    Object = f;
    return true;
}

// The target written back after the mouse construction Tool changed it in place.
void ApplyInPlace(MapWindowContext& Window, int Tool)
{
    TNumericSysScope numeric(Window.Map());
    // The construction changes the window's target itself, so the feature it returns has no use
    // here.
    engine::Feature unused;
    if (!BuildMouseConstruction(Window, Tool, false, unused))
        return;
    // The same order as in the other steps that write: the coordinate system is put back before
    // Update.
    numeric.Restore();
    Window.OperationTarget()->Update();
}

} // namespace

void ParallelShift(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    // The object may lie on another layer than the editable one, so both are needed: the source
    // for the selection, the editable one for the result.
    TMapXLayer* source = SelectionLayerRecord(Run.Layers);
    TMapXLayer* editable = EditableLayerRecord(Run.Layers);
    engine::Features selected;
    if (!source || !editable || !TakeExactSelection(w, source->Name, 1, selected))
        return;
    const engine::Feature object = selected.Item(1);
    if (!IsLineOrRegion(object)) {
        ShowWarning(NotLineOrRegion);
        return;
    }
    if (object.Parts().Count() == 0) {
        ShowWarning(NoParts);
        return;
    }
    if (object.Parts().Item(1).Count() < 2) {
        ShowWarning(QStringLiteral("Объект должен иметь в первом полигоне как минимум два узла."));
        return;
    }
    // Asked of the editable layer, not of the object's own, because a copy is added there.
    if (!LayerAdmitsTool(*editable, KindTool(object)))
        return;

    TConstructionParams& r = ConstructionParams;
    {
        TFormGeoBuildParallel d(w.DialogParent()->window());
        d.FLoading = true;
        d.LabelLengthUnit->setText(w.LengthUnitText());
        d.ComboBoxSet->setCurrentIndex(r.ParallelShiftMode);
        d.SetLength(d.EditLength1, r.ParallelShiftDistance);
        d.CheckBoxCopy->setChecked(r.ParallelShiftCopy);
        // An object of another layer can only be copied onto the editable one.
        if (source->Name.compare(editable->Name, Qt::CaseInsensitive) != 0) {
            d.CheckBoxCopy->setChecked(true);
            d.CheckBoxCopy->setEnabled(false);
        }
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        r.ParallelShiftMode = d.ComboBoxSet->currentIndex();
        d.ReadLength(d.EditLength1, r.ParallelShiftDistance);
        r.ParallelShiftCopy = d.CheckBoxCopy->isChecked();
    }
    // The target has to be in place before either branch, since ParallelShiftApply does nothing
    // without it.
    w.OperationTarget() = object;
    // Mode 1 builds at once from the dialog's answers; the other modes go through the mouse phase
    // first.
    if (r.ParallelShiftMode == 1)
        w.RunConstruction(moParallelShiftApply);
    else
        StartMousePhase(w, ctParallelShift);
}

void ParallelShiftApply(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    RunGuarded(QStringLiteral("Параллельный перенос"), [&] {
        engine::Map& map = w.Map();
        TNumericSysScope numeric(w.Map());
        engine::Feature shifted;
        if (!BuildMouseConstruction(w, ctParallelShift, false, shifted))
            return;
        engine::Feature result;
        if (ConstructionParams.ParallelShiftCopy) {
            // Looked up again, since the layer may have changed between the dialog and this step.
            TMapXLayer* editable = EditableLayerRecord(Run.Layers);
            if (!editable)
                throw engine::MapEngineError(QStringLiteral("Нет редактируемого слоя."));
            result = editable->Layer->AddFeature(shifted);
        } else {
            engine::Layer* layer = w.OperationTarget()->Layer();
            if (!layer)
                throw engine::MapEngineError(QStringLiteral("Объект удален."));
            // result stands for the stored object here and takes its new shape from shifted, so
            // the same feature is kept instead of getting a copy beside it.
            result = *w.OperationTarget();
            layer->UpdateFeature(result, &shifted);
        }
        RoundFeatureCoords(result, &shifted, map, false);
        numeric.Restore();
        result.Update();
    });
}

void ParallelSide(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    // Works as a switch: called again while a click is awaited, it ends the waiting and starts
    // nothing new.
    if (w.WaitingForClick()) {
        EndClickWait(w);
        return;
    }
    engine::Feature object;
    if (!TakeSideObject(w, object))
        return;
    ShowLearnHint(w, QStringLiteral("Щелкните мышкой возле стороны,\rкоторую нужно отстроить параллельно."));
    // Stored before the wait begins, because ParallelSideClick searches the sides of this object.
    w.OperationTarget() = object;
    BeginClickWait(w, moParallelSide);
}

void ParallelSideClick(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    TConstructionParams& r = ConstructionParams;
    // A return inside the lambda ends only the lambda, so accepted tells a picked side from a
    // click that found or chose none.
    bool accepted = false;
    if (!RunGuarded(QStringLiteral("Поиск стороны фигуры"),
                    [&] {
                        const engine::Feature circle = SnapCircle(w, Point(w.CursorX(), w.CursorY()));
                        const QList<TPickedSide> sides = SidesNear(w, *w.OperationTarget(), circle, false);
                        // The wait has not been ended here, nor after a declined choice below, so
                        // another click can follow.
                        if (sides.isEmpty()) {
                            ShowNothingNear(SideNotFoundText());
                            return;
                        }
                        const int picked = OfferSides(w, sides);
                        if (picked < 0)
                            return;
                        EndClickWait(w);
                        accepted = true;
                        // The side is remembered by its part and its two vertices for the step
                        // that moves it; a cancel of the dialog below keeps these numbers.
                        r.ParallelSidePart = sides.at(picked).Part;
                        r.ParallelSideVertex = sides.at(picked).Vertex;
                        r.ParallelSideNextVertex = sides.at(picked).Next;
                    }) ||
        !accepted)
        return;

    {
        TFormGeoBuildParallelBySide d(w.DialogParent()->window());
        d.FLoading = true;
        d.LabelLengthUnit->setText(w.LengthUnitText());
        d.ComboBoxSet->setCurrentIndex(r.ParallelSideMode);
        d.SetLength(d.EditLength1, r.ParallelSideDistance);
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        r.ParallelSideMode = d.ComboBoxSet->currentIndex();
        d.ReadLength(d.EditLength1, r.ParallelSideDistance);
    }
    // As with the shift, mode 1 goes straight to the step that builds.
    if (r.ParallelSideMode == 1) {
        w.RunConstruction(moParallelSideApply);
        return;
    }
    StartMousePhase(w, ctParallelSide);
    w.SetBuildMessage(QStringLiteral("Ожидание..."));
    w.SendToMain(WM_MAP_BUILD_MESSAGE, 1);
}

// The target is changed in place, so unlike the shift there is no copy and no new feature.
void ParallelSideApply(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    RunGuarded(QStringLiteral("Отстроить сторону параллельно"), [&] { ApplyInPlace(w, ctParallelSide); });
}

void PerpendicularToSide(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* layer = EditableLayerRecord(Run.Layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(w, layer->Name, 1, selected))
        return;
    const engine::Feature object = selected.Item(1);
    if (!IsLineOrRegion(object)) {
        ShowWarning(NotLineOrRegion);
        return;
    }
    // The result is a line even when the object is a region, so the line tool is asked for, not
    // KindTool.
    if (!LayerAdmitsTool(*layer, mtLine))
        return;
    ShowLearnHint(w, QStringLiteral("Щелкните мышкой в точке, откуда опустить,\rпотом щелкните на сторону "
                                    "объекта."));
    w.OperationTarget() = object;
    StartMousePhase(w, ctPerpendicularToLine);
}

void PerpendicularToSideApply(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Points points;
    // The first reference point is where the perpendicular starts; the second only serves to find
    // the side.
    if (!w.OperationTarget() || !ReadReferencePoints(w, 2, points))
        return;
    const Point from = points.Item(1);
    const Point probe = points.Item(2);
    RunGuarded(QStringLiteral("Поиск стороны фигуры"), [&] {
        const engine::Feature& target = *w.OperationTarget();
        const QList<TPickedSide> sides = SidesNear(w, target, SnapCircle(w, probe), true);
        if (sides.isEmpty()) {
            ShowNothingNear(SideNotFoundText());
            return;
        }
        TMapXLayer* editable = EditableLayerRecord(Run.Layers);
        if (!editable)
            throw engine::MapEngineError(QStringLiteral("Нет редактируемого слоя."));
        engine::Map& map = w.Map();
        // Each side found gets its own perpendicular, so one click can add several lines, for
        // instance near a corner.
        for (const TPickedSide& side : sides) {
            Point foot;
            // For the side from (0, 0) to (10, 0) and the start (3, 4) the foot is (3, 0).
            PerpendicularFoot(foot.X, foot.Y, side.A.X, side.A.Y, side.B.X, side.B.Y, from.X, from.Y);
            engine::Points line;
            line.Add(from);
            line.Add(foot);
            // Opened anew for each line, because it is restored before that line's Update.
            TNumericSysScope numeric(w.Map());
            engine::Feature added =
                editable->Layer->AddFeature(map.FeatureFactory().CreateLine(line, target.Style()));
            SetPartPoints(added, map, line, 1);
            numeric.Restore();
            added.Update();
        }
    });
}

// RunConstruction starts the building steps by their codes, so those need an entry here as much as
// the first steps do.
void RegisterSideConstructions()
{
    RegisterConstruction(moParallelShift, ParallelShift);
    RegisterConstruction(moParallelShiftApply, ParallelShiftApply);
    RegisterConstruction(moParallelSide, ParallelSide);
    RegisterConstruction(moParallelSideClick, ParallelSideClick);
    RegisterConstruction(moParallelSideApply, ParallelSideApply);
    RegisterConstruction(moPerpendicularToLine, PerpendicularToSide);
    RegisterConstruction(moPerpendicularToLineApply, PerpendicularToSideApply);
}
