// FindIntersections: the objects of chosen tables of the map window that overlap the selected
// object are selected and reported, with their areas and overlap areas in the chosen unit, in the
// text window (so that the surveyor can save the check) or as a count.
//
// Decisions:
// - Mode 0 keeps regions that share some area with the object and drops regions that only touch
//   it; mode 1 keeps those too ("Sнакл.=касание"). Lines, points and texts are kept either way.
// - The selected object is never reported against itself; only the first selected object counts.
// - A failing search ends the run after that table without a report; a failure on one object
//   drops that object only.
#pragma once

#include "engine/Features.h"

#include <QString>
#include <QStringList>

class MapWindowContext;
namespace engine {
class Map;
}

// The objects kept of one table's search result, in its order, and the report lines of those
// that get one.
struct TOverlapResult {
    engine::Features Kept;
    QStringList Lines;
};

// The engine's area unit of a unit text: "кв.м" square metres, any other hectares.
int OverlapAreaUnitCode(const QString& Unit);

// Judges the objects Found (a search of one table) against Selected: the object of key OwnKey
// (0: none) is left out, regions that only touch are kept in mode 1 alone; areas in AreaUnit.
TOverlapResult SearchLayerOverlaps(engine::Map& Map, const engine::Features& Found,
                                   const engine::Feature& Selected, int OwnKey, int Mode, int AreaUnit);

// "Найти пересечения с выделенным" on map window M.
void FindIntersections(MapWindowContext& M);
