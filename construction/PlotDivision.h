// Dividing a plot by area: new plots of a given area cut from the first contour of a polygon,
// either by strips parallel to one side (the plots follow one another away from that side) or by
// fans of triangles from one node, written as regions into a target layer with the remainder.
//
// Decisions:
// - The strip and fan geometry is computed in square coordinate units; the plot area and the
//   areas the engine reports are in AreaUnit and are converted by the ratio of the ring's plane
//   area to its area in AreaUnit, so hectares and square metres design the same plots.
// - Side variant: where both chains of the strips reach one ring vertex while the plot still
//   misses area, the triangle ahead is swept as one more strip (upper side 0) and cut at the
//   missing area; a plot gets the whole rest only when the polygon is used up. A plot that used up
//   the polygon ends the design (no empty plots, no remainder of zero area).
// - Node variant: a fan that walks round to the node itself takes what is left and ends the design.
// - A remainder follows only when the full area exceeds the plots' area by more than a billionth of
//   it (the reported areas carry rounding).
// - The plots already written stay when a later one fails.
#pragma once

#include "construction/TFormGeoBuildPlanning.h"
#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Style.h"

class TMapXLayer;

namespace engine {
class Map;
}

struct TPlotDivision {
    // The first contour, 0-based, without repeated and closing points, cut to four decimals.
    TDinArrayOfPoints Ring;
    // The side runs from P1 to the vertex P2 that follows it; the node variant reads P1 alone.
    TMapPoint P1, P2;
    // The source polygon: the side variant takes the ring's traversal direction from it.
    engine::Feature Source;
    int Mode = TFormGeoBuildPlanning::dmCut;
    // In AreaUnit; PlotCount may be fractional with dmDesign, which does not read it.
    double PlotArea = 0;
    double PlotCount = 0;
    double FullArea = 0;
    int AreaUnit = 21;
    // "Не стандартная конфигурация": the inner and outer angles of the side variant swap.
    bool NonStandard = false;
    engine::Style Style; // of the plots and the remainder
};

// What a division wrote.
struct TDivisionOutcome {
    int Plots = 0;
    double AreaMade = 0; // sum of the written plots' areas in AreaUnit
    bool Remainder = false;
};

// The two divisions into the layer of Target on Map. False after a failure shown in the error box
// ("Операция: Проектирование ...") with its text in LastMessage.
bool DivideAlongSide(engine::Map& Map, TMapXLayer& Target, const TPlotDivision& Division,
                     TDivisionOutcome* Outcome = nullptr);
bool DivideFromNode(engine::Map& Map, TMapXLayer& Target, const TPlotDivision& Division,
                    TDivisionOutcome* Outcome = nullptr);
