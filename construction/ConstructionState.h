// The routines the constructions share on the map window's construction state: the reference
// points, their coincidence test, the pending constructed point and the selection a construction
// works on.
#pragma once

#include "engine/Features.h"
#include "engine/Points.h"

#include <QString>
#include <memory>

namespace engine {
class CoordSys;
class Map;
} // namespace engine

class MapWindowContext;

// The reference points as a points collection (item k is point k); false when fewer than Needed.
bool ReadReferencePoints(MapWindowContext& Window, int Needed, engine::Points& Points);
// True, after the warning "Совпадение опорных точек.", when points 1 and 2 are exactly equal.
bool ReferencePointsCoincide(const engine::Points& Points);
// The side of the direction point P seen along P1->P2: 1 left, 2 right or on the line; 0, after the
// warning "Направление не определено.", when the base has no direction.
int DirectionSide(const engine::Point& P1, const engine::Point& P2, const engine::Point& P);
// The constructed point (X, Y) in CurrentStyle: kept detached as FPendingFeature and shown on the
// creation layer as FPendingObject until it is saved or cancelled. A failure is shown as
// "Операция: Создание объекта\rОшибка: ..."; false then.
bool MakePendingPoint(MapWindowContext& Window, double X, double Y);
// MakePendingPoint, then the point of the pending object and of its shown copy set exactly to
// (X, Y) by SetFeaturePoint (rounded by the point-rounding setting) and the copy written.
bool MakeExactPendingPoint(MapWindowContext& Window, double X, double Y);
// A copy of the selection of the named layer when it holds exactly Count objects.
bool TakeExactSelection(MapWindowContext& Window, const QString& LayerName, int Count,
                        engine::Features& Objects);
// The mouse phase of a construction: Tool (21 to 24, 51) made current through the main window,
// then the window drawing, so that the next moves preview and the click finishes. The drawing is
// set after the tool: the tool change cancels what was in progress.
void StartMousePhase(MapWindowContext& Window, int Tool);
// The hint balloon "Подсказка" at the map, shown only while LearnMode is on.
void ShowLearnHint(MapWindowContext& Window, const QString& Text);
// Keeps the map's numeric system and puts it back when it goes (writes after local rounding take
// the window's own system).
class TNumericSysScope {
public:
    explicit TNumericSysScope(engine::Map& Map);
    ~TNumericSysScope();
    void Restore();
    TNumericSysScope(const TNumericSysScope&) = delete;
    TNumericSysScope& operator=(const TNumericSysScope&) = delete;

private:
    engine::Map& Map_;
    std::unique_ptr<engine::CoordSys> Saved_;
};
