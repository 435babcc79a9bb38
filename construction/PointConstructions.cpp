/*
 * Builds point objects from two reference points of the map window. Both constructions begin with
 * the same check and end there when two points cannot be read or the two coincide. The middle
 * point is only left pending in the window, while the row of points goes through a dialog, a
 * lookup of the chosen table and a guarded loop that writes each point at once. The dialog stores
 * its answers in ConstructionParams and the building code reads them back from there, so the
 * dialog has to run first.
 */
#include "construction/PointConstructions.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <cmath>

void BuildMiddlePoint(TOperationRun& Run)
{
    engine::Points points;
    if (!ReadReferencePoints(Run.Window(), 2, points) || ReferencePointsCoincide(points))
        return;
    const engine::Point p1 = points.Item(1);
    const engine::Point p2 = points.Item(2);
    // For (0, 0) and (10, 4) the pending point is (5, 2).
    MakePendingPoint(Run.Window(), (p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2);
}

namespace {

// The dialog "Создание точек на заданном расстоянии"; false when it was cancelled. The answers
// become the remembered parameters.
bool AskPointsAtDistance(MapLayersHost& Window)
{
    TConstructionParams& r = ConstructionParams;
    // The dialog works on this copy, so a cancel leaves the remembered style as it was.
    engine::Style style = r.PointsAtDistanceStyle;
    TFormDialog& d =
        BeginTableDialog(Window, QStringLiteral("Создание точек на заданном расстоянии"),
                         r.PointsAtDistanceTable, dfSymbolStyle, QStringLiteral("Стиль точки"), style);
    d.AddField(dfEdit, QStringLiteral("Расстояние (в текущих ед.изм.)"), QStringLiteral("B2"),
               FloatToStrGeneral(r.PointsAtDistanceStep), true, true, 100);
    d.SetEditFilter(QStringLiteral("B2"), 1);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    r.PointsAtDistanceTable = ChosenDialogTable(d);
    r.PointsAtDistanceStyle = style;
    QString stepText;
    d.GetFieldText(QStringLiteral("B2"), stepText);
    ReadTypedNumber(stepText, r.PointsAtDistanceStep);
    return true;
}

} // namespace

void BuildPointsAtDistance(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    engine::Points points;
    if (!ReadReferencePoints(w, 2, points) || ReferencePointsCoincide(points))
        return;
    if (!AskPointsAtDistance(Run.Layers))
        return;
    const TConstructionParams& r = ConstructionParams;
    TMapXLayer* target = TargetLayerRecord(Run.Layers, r.PointsAtDistanceTable, mtSymbol);
    if (!target)
        return;
    const double step = r.PointsAtDistanceStep;
    // A zero would be the divisor of the count below.
    if (step == 0) {
        ShowWarning(QStringLiteral("Расстояние не может быть равным 0."));
        return;
    }
    const engine::Point p1 = points.Item(1);
    const engine::Point p2 = points.Item(2);
    const double distance = PointDistance(p1.X, p1.Y, p2.X, p2.Y);
    // The first point stands on p1 itself, hence the + 1 below: a distance of 10 with a step of 3
    // gives n = 3 and four points, at 0, 3, 6 and 9 from p1. The row reaches p2 only when the
    // distance is a whole multiple of the step.
    const double n = std::trunc(distance / step);
    // A negative step such as -3 over a distance of 10 gives n = -3 and makes nothing.
    if (n < 0)
        return;
    // A count beyond any table is a typing slip of the step; the progress window's "Стоп" ends it.
    const int count = n >= 1e9 ? 1000000000 : static_cast<int>(n) + 1;

    engine::Map& map = w.Map();
    const engine::Style style = r.PointsAtDistanceStyle;
    RunGuarded(QStringLiteral("Создание точек на заданном расстоянии"), [&] {
        TBatchAccess batch(target, 1);
        // Each point is written in a local system of its own; the next one is made in the map's.
        const engine::CoordSys numeric = map.NumericCoordSys();
        // x and y outlive the single step: each point is offset from the one before it, so the
        // steps depend on running in order.
        double x = p1.X, y = p1.Y;
        RunSteps(Run.Layers, count, [&](int i) {
            map.SetNumericCoordSys(numeric);
            if (i > 0)
                OffsetPointAlong(2, x, y, p1.X, p1.Y, p2.X, p2.Y, x, y, step);
            const engine::Feature made = map.FeatureFactory().CreateSymbol(engine::Point(x, y), style);
            engine::Feature added = target->Layer->AddFeature(made);
            SetFeaturePoint(added, map, engine::Point(x, y));
            added.Update();
        });
    });
}

void RegisterPointConstructions()
{
    RegisterConstruction(moMiddlePoint, BuildMiddlePoint);
    RegisterConstruction(moPointsAtDistance, BuildPointsAtDistance);
}
