/*
 * Reads and tests the reference points of a construction, places its pending point, copies
 * selections and guards the map's numeric coordinate system. The pending point occupies two window
 * slots, a detached feature and its preview, which the point routines replace or clear together.
 * MakeExactPendingPoint builds on MakePendingPoint and undoes its result when the exact placement
 * fails.
 */
#include "construction/ConstructionState.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Selection.h"
#include "engine/view/MapView.h"

bool ReadReferencePoints(MapWindowContext& Window, int Needed, engine::Points& Points)
{
    Points = engine::Points();
    ArrayToPoints(Window.DrawnPoints(), Points);
    // Points stays filled even when the count falls short, so the caller still gets what was
    // drawn.
    return Points.Count() >= Needed;
}

bool ReferencePointsCoincide(const engine::Points& Points)
{
    if (Points.Count() < 2)
        return false;
    const engine::Point a = Points.Item(1);
    const engine::Point b = Points.Item(2);
    if (a.X != b.X || a.Y != b.Y)
        return false;
    ShowWarning(QStringLiteral("Совпадение опорных точек."));
    return true;
}

int DirectionSide(const engine::Point& P1, const engine::Point& P2, const engine::Point& P)
{
    const int side = PointSideOfLine(P1.X, P1.Y, P2.X, P2.Y, P.X, P.Y);
    if (side == tsNone)
        ShowWarning(QStringLiteral("Направление не определено."));
    return side;
}

bool MakePendingPoint(MapWindowContext& Window, double X, double Y)
{
    return RunGuarded(QStringLiteral("Создание объекта"), [&] {
        engine::Map& map = Window.Map();
        const engine::Feature point = map.FeatureFactory().CreateSymbol(engine::Point(X, Y), CurrentStyle);
        // The old preview goes first; otherwise a repeated call would leave two points on the
        // creation layer.
        Window.RemovePreview(Window.PendingObject());
        Window.PendingFeature() = point;
        if (!Window.AddPreview(Window.PendingObject(), point)) {
            // A detached feature without a shown copy must not stay pending, so the slot is
            // emptied before the error leaves for RunGuarded.
            Window.PendingFeature().reset();
            throw engine::MapEngineError(QStringLiteral("Нет слоя \"(ObjProcessCreateLayer)\"."));
        }
        Window.PendingObject()->Update();
    });
}

bool MakeExactPendingPoint(MapWindowContext& Window, double X, double Y)
{
    if (!MakePendingPoint(Window, X, Y))
        return false;
    const bool done = RunGuarded(QStringLiteral("Создание объекта"), [&] {
        engine::Map& map = Window.Map();
        // The detached feature and the shown copy are separate objects, so each gets the
        // coordinates; the copy alone is on a layer and needs Update.
        SetFeaturePoint(*Window.PendingFeature(), map, engine::Point(X, Y));
        SetFeaturePoint(*Window.PendingObject(), map, engine::Point(X, Y));
        Window.PendingObject()->Update();
    });
    // A point that could not be placed exactly does not wait to be saved.
    if (!done) {
        Window.RemovePreview(Window.PendingObject());
        Window.PendingFeature().reset();
    }
    return done;
}

bool TakeExactSelection(MapWindowContext& Window, const QString& LayerName, int Count,
                        engine::Features& Objects)
{
    TMapXLayer* record = FindLayerByName(Window.LayerRecords(), LayerName);
    if (!record || !record->Layer)
        return false;
    // Objects is overwritten before the count is tested, so after false it may hold a selection of
    // another size; with no layer it is left as it was.
    Objects = record->Layer->Selection().Clone();
    return Objects.Count() == Count;
}

void StartMousePhase(MapWindowContext& Window, int Tool)
{
    Window.SendToMain(WM_MAIN_SET_TOOL, Tool);
    Window.DrawnPoints().clear();
    Window.SetDrawing(true);
}

void ShowLearnHint(MapWindowContext& Window, const QString& Text)
{
    if (LearnMode)
        ShowBalloonHint(QStringLiteral("Подсказка"), Text, 1, Window.View());
}

TNumericSysScope::TNumericSysScope(engine::Map& Map)
    : Map_(Map), Saved_(std::make_unique<engine::CoordSys>(Map.NumericCoordSys()))
{
}

TNumericSysScope::~TNumericSysScope()
{
    // Covers early returns and exceptions. Saved_ is kept after an explicit Restore, so this then
    // merely sets the same system again.
    Restore();
}

void TNumericSysScope::Restore()
{
    Map_.SetNumericCoordSys(*Saved_);
}
