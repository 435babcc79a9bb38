/*
 * Lengthens polylines by moving the last node of part 1, in handlers that are registered by
 * operation code. A handler checks the selection, takes the last segment with its coordinates cut
 * to four decimals, finds the new end point and writes it inside RunGuarded. Two commands work in
 * two stages: ExtendLine and ExtendToObject leave the line in the window's OperationTarget, and
 * ExtendLineApply and ExtendToObjectSelection pick it up there and return when it is empty. Dialog
 * choices pass between the stages through the shared ConstructionParams. Writes run under a
 * TNumericSysScope that is restored before the feature is updated.
 */
#include "construction/LineExtensions.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/MouseConstruction.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "construction/TFormGeoBuildContLine.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using engine::Point;

const QString NoCrossing = QStringLiteral("Объекты не пересекаются.");
// Must stay above OneLine, which copies it: the constants here are initialised in the order in
// which they are written.
const QString SeveralParts =
    QStringLiteral("Линейный объект имеет более одного полигона.\r\rИспользоваться будет "
                   "только первый полигон.");

// The texts of the checks of one polyline, for the single line and for the first and second of two.
struct TLineTexts {
    QString NotLine, NoParts, FewNodes, SeveralParts;
};

const TLineTexts OneLine = {
    QStringLiteral("Выделенный объект не является ломаной."),
    QStringLiteral("Линейный объект не имеет полигонов."),
    QStringLiteral("Линейный объект должен иметь в первом полигоне как минимум два узла."), SeveralParts};
const TLineTexts FirstLine = {
    QStringLiteral("Первый из выделенных объектов не является ломаной."),
    QStringLiteral("Первый линейный объект не имеет полигонов."),
    QStringLiteral("Первый линейный объект должен иметь в первом полигоне как минимум два узла."),
    QStringLiteral(
        "Первый линейный объект имеет более одного полигона.\r\rИспользоваться будет только первый "
        "полигон.")};
const TLineTexts SecondLine = {
    QStringLiteral("Второй из выделенных объектов не является ломаной."),
    QStringLiteral("Второй линейный объект не имеет полигонов."),
    QStringLiteral("Второй линейный объект должен иметь в первом полигоне как минимум два узла."),
    QStringLiteral(
        "Второй линейный объект имеет более одного полигона.\r\rИспользоваться будет только первый "
        "полигон.")};

// The checks of a line whose first part is extended; a line of several parts goes on after the note.
bool CheckLine(const engine::Feature& Line, const TLineTexts& Texts)
{
    // The order matters: the type is tested before the parts are read, and the count of parts
    // before Item(1), which needs a first part to exist.
    if (Line.Type() != engine::FeatureType::Polyline) {
        ShowWarning(Texts.NotLine);
        return false;
    }
    if (Line.Parts().Count() == 0) {
        ShowWarning(Texts.NoParts);
        return false;
    }
    if (Line.Parts().Item(1).Count() < 2) {
        ShowWarning(Texts.FewNodes);
        return false;
    }
    // A note, not a refusal: the check still succeeds and the callers work on part 1 alone.
    if (Line.Parts().Count() >= 2)
        ShowWarning(Texts.SeveralParts);
    return true;
}

// The one selected polyline of the editable layer, checked.
bool TakeLine(MapWindowContext& Window, engine::Feature& Line)
{
    MapLayersHost& layers = Window;
    TMapXLayer* layer = EditableLayerRecord(layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(Window, layer->Name, 1, selected))
        return false;
    if (!CheckLine(selected.Item(1), OneLine) || !LayerAdmitsTool(*layer, mtLine))
        return false;
    // Filled only after the checks have passed; on failure the caller's feature keeps its state.
    Line = selected.Item(1);
    return true;
}

// The second-to-last and last node of part 1, cut to four decimals.
void LastSegment(const engine::Feature& Line, Point& A, Point& B)
{
    // Nodes count from 1, so a part of 5 nodes gives nodes 4 and 5. At least two nodes are needed,
    // which CheckLine has made sure of earlier.
    const int n = Line.Parts().Item(1).Count();
    A = CutVertex(Line, 1, n - 1);
    B = CutVertex(Line, 1, n);
}

// The last node of part 1 moved to P (rounded in the local system) and the line written.
void MoveLastNode(MapWindowContext& Window, engine::Feature& Line, const Point& P)
{
    // Opened first, because SetVertexRounded sets a local numeric system on the map and leaves it
    // there.
    TNumericSysScope numeric(Window.Map());
    SetVertexRounded(Line, Window.Map(), 1, Line.Parts().Item(1).Count(), P);
    // Restored before Update, so that the line is written under the map's former system and not
    // under the local one around P.
    numeric.Restore();
    Line.Update();
}

// The dialog of the extension to an object; false when it was cancelled.
bool AskCrossingPoint(MapWindowContext& Window)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TConstructionParams& r = ConstructionParams;
    // A copy goes to the style field and comes back into ExtendToObjectStyle only after mrOk, so a
    // cancelled dialog leaves the remembered style as it was.
    engine::Style style = r.ExtendToObjectStyle;
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Точки в пересечениях объектов"));
    d.AddField(dfCheck, QStringLiteral("Создавать точку на месте пересечения"), QStringLiteral("B0"),
               r.ExtendToObjectMakePoint ? QStringLiteral("1") : QStringLiteral("0"), true, true, 200);
    d.AddField(dfCombo, QStringLiteral("В таблицу"), QStringLiteral("B1"), r.ExtendToObjectTable, true, true,
               200);
    const QStringList tables = ListMapLayers(&Window.Map(), Window.LayerRecords(), lfEditable);
    d.AddComboItems(QStringLiteral("B1"), tables);
    // The remembered table is the one chosen, while the window has it.
    if (const int at = int(tables.indexOf(r.ExtendToObjectTable)); at >= 0)
        d.SetComboIndex(QStringLiteral("B1"), at);
    d.AddField(dfSymbolStyle, QStringLiteral("Стиль точки"), QStringLiteral("B2"), style, true, true, 1);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    r.ExtendToObjectMakePoint = d.FieldChecked(QStringLiteral("B0"));
    // The name is stored as typed; ExtendToObject checks it against the window's layers
    // afterwards.
    QString table;
    d.GetFieldText(QStringLiteral("B1"), table);
    r.ExtendToObjectTable = table;
    r.ExtendToObjectStyle = style;
    return true;
}

// The crossing of the line A1-A2 with the segments of Target nearest to A1; false when none.
bool NearestCrossing(const engine::Feature& Target, const Point& A1, const Point& A2, Point& X)
{
    // Needed beside best, whose starting 0 no real distance could beat. With A1 at (0, 0), A2 at
    // (10, 0) and crossings at x = 15 and x = 30, the distances are 15 and 30 and the point at 15
    // is kept; of two equal distances the first one found stays.
    bool found = false;
    double best = 0;
    for (int p = 1; p <= Target.Parts().Count(); ++p) {
        const engine::Points& part = Target.Parts().Item(p);
        const int n = part.Count();
        // A ring's closing segment is there when the ring stores its closing node.
        for (int i = 1; i < n; ++i) {
            // A node repeated by the next one gives a segment of no length, which has no direction
            // to cross.
            if (IsPointRepeatedNext(part, i))
                continue;
            const Point s1 = CutVertex(Target, p, i);
            const Point s2 = CutVertex(Target, p, i + 1);
            Point c;
            if (!LineSegmentIntersection(c.X, c.Y, A1.X, A1.Y, A2.X, A2.Y, s1.X, s1.Y, s2.X, s2.Y))
                continue;
            const double d = PointDistance(A1.X, A1.Y, c.X, c.Y);
            if (!found || d < best) {
                found = true;
                best = d;
                X = c;
            }
        }
    }
    return found;
}

} // namespace

void ExtendLine(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Feature line;
    if (!TakeLine(w, line))
        return;
    TConstructionParams& r = ConstructionParams;
    {
        // The inner block ends the dialog's life before the construction runs or the mouse phase
        // starts.
        TFormGeoBuildContLine d(w.DialogParent()->window());
        d.FLoading = true;
        d.LabelLengthUnit->setText(w.LengthUnitText());
        d.ComboBoxSet->setCurrentIndex(r.ExtendLineMode);
        d.SetLength(d.EditLength1, r.ExtendLineLength);
        d.FLoading = false;
        if (engine::RunDialog(d) != QDialog::Accepted)
            return;
        r.ExtendLineMode = d.ComboBoxSet->currentIndex();
        // The dialog's check let only numbers through.
        d.ReadLength(d.EditLength1, r.ExtendLineLength);
    }
    w.OperationTarget() = line;
    // Mode 1 has its length from the dialog and is applied at once; in mode 0 BuildExtendLine
    // measures the length from the mouse point. Both work on the target stored above.
    if (r.ExtendLineMode == 1)
        w.RunConstruction(moExtendLineApply);
    else
        StartMousePhase(w, ctExtendLine);
}

void ExtendLineApply(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.OperationTarget())
        return;
    RunGuarded(QStringLiteral("Продление линии"), [&] {
        TNumericSysScope numeric(w.Map());
        engine::Feature unused;
        // With Preview false the target's own last node is moved and the last argument stays
        // empty. A false result, for instance for a length of 0 or a last segment without
        // direction, ends the step without updating the line.
        if (!BuildMouseConstruction(w, ctExtendLine, false, unused))
            return;
        numeric.Restore();
        w.OperationTarget()->Update();
    });
}

void ExtendToCrossing(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* layer = EditableLayerRecord(Run.Layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(w, layer->Name, 2, selected))
        return;
    engine::Feature first = selected.Item(1);
    engine::Feature second = selected.Item(2);
    if (!CheckLine(first, FirstLine) || !CheckLine(second, SecondLine) || !LayerAdmitsTool(*layer, mtLine))
        return;
    Point a1, a2, b1, b2;
    LastSegment(first, a1, a2);
    LastSegment(second, b1, b2);
    Point x;
    // The first line's end is carried on towards the line through the second one's last segment.
    // With (0, 0)-(10, 0) and (20, -10)-(20, -5) the crossing is (20, 0), and both last nodes go
    // there.
    if (!RayLineIntersection(x.X, x.Y, a1.X, a1.Y, a2.X, a2.Y, b1.X, b1.Y, b2.X, b2.Y)) {
        ShowWarning(NoCrossing);
        return;
    }
    // Both ends go to the one point computed before either line was changed. If writing the first
    // line throws, the second is not touched.
    RunGuarded(QStringLiteral("Продление линий до пересечения"), [&] {
        MoveLastNode(w, first, x);
        MoveLastNode(w, second, x);
    });
}

void ExtendToObject(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    // Running the command again during the wait cancels it.
    if (w.WaitingForSelection()) {
        EndSelectionWait(w);
        return;
    }
    engine::Feature line;
    if (!TakeLine(w, line) || !AskCrossingPoint(w))
        return;
    // Checked before the wait starts, so a table name that fails ends the command with the line
    // still untouched.
    if (!TargetLayerRecord(Run.Layers, ConstructionParams.ExtendToObjectTable, mtSymbol))
        return;
    ShowLearnHint(
        w, QStringLiteral("Выделите объект (ломаная или многоугольник),\rк которому нужно продлить линию."));
    w.OperationTarget() = line;
    BeginSelectionWait(w, moExtendToObject);
}

void ExtendToObjectSelection(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    // Ended first, so that the returns below leave the window out of the wait; only an OK to the
    // question about another object turns it on again, with the line still in OperationTarget.
    EndSelectionWait(w);
    if (!w.OperationTarget() || !w.HasSelectedFeature())
        return;
    const engine::Feature target = w.SelectedFeature();
    if (target.Type() != engine::FeatureType::Polyline && target.Type() != engine::FeatureType::Region) {
        if (AskConfirmation(QStringLiteral("Объект, до которого продлевают линию, должен быть ломаной или "
                                           "многоугольником.\rВыбрать другой объект?"),
                            mbOKCancel) == mrOk)
            w.SetWaitingForSelection(true);
        return;
    }
    engine::Feature& line = *w.OperationTarget();
    Point a1, a2;
    LastSegment(line, a1, a2);
    Point x;
    if (!NearestCrossing(target, a1, a2, x)) {
        ShowWarning(NoCrossing);
        return;
    }
    RunGuarded(QStringLiteral("Продление линии"), [&] { MoveLastNode(w, line, x); });

    const TConstructionParams& r = ConstructionParams;
    if (!r.ExtendToObjectMakePoint)
        return;
    // A guarded step of its own after the line's: a failure here does not take the extension back.
    RunGuarded(QStringLiteral("Создание точечного объекта"), [&] {
        // Looked up again by name, as the check in ExtendToObject was made before the wait and the
        // window's layers can have changed since.
        TMapXLayer* table = FindLayerByName(w.LayerRecords(), r.ExtendToObjectTable);
        if (!table || !table->Layer)
            throw engine::MapEngineError(QStringLiteral("Слой \"") + r.ExtendToObjectTable +
                                         QStringLiteral("\" не загружен."));
        engine::Map& map = w.Map();
        TNumericSysScope numeric(w.Map());
        engine::Feature point =
            table->Layer->AddFeature(map.FeatureFactory().CreateSymbol(x, r.ExtendToObjectStyle));
        SetFeaturePoint(point, map, x);
        numeric.Restore();
        point.Update();
    });
}

void RegisterLineExtensions()
{
    // The second stages need entries of their own: ExtendLine, for one, starts ExtendLineApply
    // only by its code through RunConstruction.
    RegisterConstruction(moExtendLine, ExtendLine);
    RegisterConstruction(moExtendLineApply, ExtendLineApply);
    RegisterConstruction(moExtendToCrossing, ExtendToCrossing);
    RegisterConstruction(moExtendToObject, ExtendToObject);
    RegisterConstruction(moExtendToObjectSelection, ExtendToObjectSelection);
}
