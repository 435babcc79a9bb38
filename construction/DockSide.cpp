/*
 * Replaces the visible vertices of one line or region with those of another in two steps, joined
 * by the window's operation target and its selection wait. The first step checks and stores the
 * object to change, then waits for a pick. The second step borrows the visible vertices of the
 * picked object, puts them into the first suitable part of the stored one and writes it back. The
 * second object is only read, though its layer's selection is cleared.
 */
#include "construction/DockSide.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/MapTools.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Selection.h"

#include <QPointF>

namespace {

bool IsLineOrRegion(const engine::Feature& F)
{
    return F.Type() == engine::FeatureType::Region || F.Type() == engine::FeatureType::Polyline;
}

// The map area of the control's client rectangle.
engine::Rectangle ViewRectangle(engine::Map& Map)
{
    // The corners are converted at each call, so the rectangle follows the pan and zoom of that
    // moment.
    const engine::Point a = Map.ScreenToMap(QPointF(0, 0));
    const engine::Point b = Map.ScreenToMap(QPointF(Map.Width(), Map.Height()));
    return engine::Rectangle(a.X, a.Y, b.X, b.Y);
}

bool InView(const engine::Rectangle& View, const engine::Point& P)
{
    return RectContainsPoint(View, P.X, P.Y);
}

// The second object's vertices in view, from its first part that has any.
engine::Points BorrowedPoints(const engine::Feature& Second, bool Reverse, const engine::Rectangle& View)
{
    engine::Points borrowed;
    // The count in the condition ends the loop after the first part that gives a vertex, so points
    // of two parts are never mixed.
    for (int p = 1; p <= Second.Parts().Count() && borrowed.Count() == 0; ++p) {
        TDinArrayOfPoints list;
        PointsToArray(Second.Parts().Item(p), list, false, false, false);
        if (Reverse) {
            const int n = static_cast<int>(list.size());
            // The ends are compared after cutting, so differences below the kept precision do not
            // make a ring look open. With n > 2, a two-point list is never taken for a ring.
            const bool closed = n > 2 && TruncCoord(list.first().X) == TruncCoord(list.last().X) &&
                                TruncCoord(list.first().Y) == TruncCoord(list.last().Y);
            // For a ring A B C D A only the first four points are reordered, giving A D C B A.
            // Reversing all five would move the closing point away from the end.
            ReversePointOrder(list, closed ? n - 1 : n);
        }
        for (const TMapPoint& mp : list) {
            const engine::Point point(TruncCoord(mp.X), TruncCoord(mp.Y));
            if (InView(View, point))
                borrowed.Add(point);
        }
    }
    return borrowed;
}

// Part Part of First with its first run in view replaced by Borrowed and its other vertices in view
// dropped; false when none of its vertices is in view.
bool ReplaceInView(const engine::Points& Stored, const engine::Points& Borrowed,
                   const engine::Rectangle& View, engine::Points& Result)
{
    // With V1 and V4 outside the view, V2, V3 and V5 inside and a, b borrowed, the result is V1,
    // a, b, V4. Result is filled even when false is returned, so the caller has to pass a fresh
    // list for each part.
    bool seen = false;
    for (int i = 1; i <= Stored.Count(); ++i) {
        const engine::Point point(TruncCoord(Stored.X(i)), TruncCoord(Stored.Y(i)));
        if (!InView(View, point)) {
            Result.Add(point);
        } else if (!seen) {
            seen = true;
            for (int k = 1; k <= Borrowed.Count(); ++k)
                Result.Add(Borrowed.Item(k));
        }
    }
    return seen;
}

} // namespace

// First step. Called again while a pick is awaited, it cancels the wait instead of starting anew.
void DockSide(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (w.WaitingForSelection()) {
        EndSelectionWait(w);
        return;
    }
    TMapXLayer* layer = EditableLayerRecord(Run.Layers);
    engine::Features selected;
    if (!layer || !TakeExactSelection(w, layer->Name, 1, selected))
        return;
    const engine::Feature object = selected.Item(1);
    if (!IsLineOrRegion(object)) {
        ShowWarning(QStringLiteral("Выделенный объект не является ломаной или многоугольником."));
        return;
    }
    if (object.Parts().Count() == 0) {
        ShowWarning(QStringLiteral("Объект не имеет полигонов."));
        return;
    }
    if (!LayerAdmitsTool(*layer, object.Type() == engine::FeatureType::Region ? mtPolygon : mtLine))
        return;
    ShowLearnHint(w, QStringLiteral("Выделите объект, \rк которому надо состыковать сторону.\r(Состыкованы "
                                    "будут узлы в пределах окна)"));
    // Stored before the wait begins, because DockSideSelection does nothing without a target.
    w.OperationTarget() = object;
    BeginSelectionWait(w, moDockSide);
}

// Second step, run on the pick. The wait ends first, so every early return leaves the window out
// of the waiting state unless the user agrees to pick again.
void DockSideSelection(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    EndSelectionWait(w);
    if (!w.OperationTarget() || !w.HasSelectedFeature())
        return;
    RunGuarded(QStringLiteral("Состыковка сторон"), [&] {
        engine::Feature& first = *w.OperationTarget();
        // Fetched before the selection of its layer is cleared, since it comes from that
        // selection.
        const engine::Feature second = w.SelectedFeature();
        if (engine::Layer* owner = second.Layer())
            owner->Selection().ClearSelection();
        if (!IsLineOrRegion(second)) {
            // OK only switches the wait on again; the stored target is kept, so the next pick
            // continues with the same first object.
            if (AskConfirmation(QStringLiteral("Объект, к которому состыковывают, должен быть ломаной или "
                                               "многоугольником.\rВыбрать другой объект?"),
                                mbOKCancel) == mrOk)
                w.SetWaitingForSelection(true);
            return;
        }
        // Two neighbouring rings that both run clockwise pass their common side in opposite
        // directions, so equal orientation calls for the borrowed vertices in reverse. Only the
        // first part of each object is compared.
        const bool sameOrientation = PartOrientation(first, 1) == PartOrientation(second, 1);
        engine::Map& map = w.Map();
        const engine::Rectangle view = ViewRectangle(map);
        const engine::Points borrowed = BorrowedPoints(second, sameOrientation, view);
        // Checked before the first object is touched: with an empty list ReplaceInView would
        // simply delete its visible vertices.
        if (borrowed.Count() == 0) {
            ShowBalloonHint(QStringLiteral("Предупреждение"),
                            QStringLiteral("Узлы второго объекта не обнаружены в пределах окна."), 2,
                            nullptr);
            return;
        }
        for (int p = 1; p <= first.Parts().Count(); ++p) {
            engine::Points docked;
            if (!ReplaceInView(first.Parts().Item(p), borrowed, view, docked))
                continue;
            first.Parts().Item(p) = docked;
            // The scope lasts until the return below, so it covers both the setting of the points
            // and the update.
            TNumericSysScope numeric(w.Map());
            SetPartPoints(first, map, docked, p);
            first.Update();
            // Ends after one docked part; going on would put the same borrowed vertices into
            // further parts.
            return;
        }
        ShowBalloonHint(QStringLiteral("Предупреждение"),
                        QStringLiteral("Узлы первого объекта не обнаружены в пределах окна."), 2, nullptr);
    });
}

// Both steps need their own code: the command itself and the selection that follows it.
void RegisterDockSide()
{
    RegisterGisOperation(moDockSide, DockSide);
    RegisterGisOperation(moDockSideSelection, DockSideSelection);
}
