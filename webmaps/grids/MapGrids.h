// Coordinate and sheet grids drawn into a grid table: a cross at every grid node of a view, the
// spacing and cross size following a plan scale, and sheet outlines over a typed extent. Both
// routines work on the layer record and the map it is shown in, not on a window.
#pragma once

#include "core/layers/MapXLayer.h"
#include "engine/Map.h"
#include "engine/Style.h"
#include "engine/geometry/Rectangle.h"

// The coordinate grid of the scale at ScaleIndex of the grid dialog's list (an index outside it
// counts as 0): the scale, the node step (10 cm on paper) and the arm length (1.5 mm on paper),
// in metres.
struct TCoordGridSize {
    double Scale = 500;
    double Step = 50;
    double Arm = 0.75;
};
TCoordGridSize CoordGridSize(int ScaleIndex);
// The sheet side in metres of the sheet scale at ScaleIndex ("500" 250 m, "2000" 1000 m, "5000"
// 2000 m; an index outside the list counts as 0).
double SheetGridSide(int ScaleIndex);

// The first node of the coordinate grid along one axis: the multiple of Step nearest to Min (halves
// to even), moved one step on when its lower arm would reach out of the view.
double FirstGridNode(double Min, double Step, double Arm);

// Four two-point lines (left, right, lower and upper arm) at every node of the grid of ScaleIndex
// inside View (map coordinates, each corner cut after four decimals by the caller) into the
// layer of Grid, in Style; nodes column by column from the left, each column from the bottom.
// The lines go into the table in one batch; the map's numeric system is the same afterwards and
// Grid is marked for reload. False with the reason in LastMessage when a line could not be
// stored (the lines stored before it stay).
bool DrawCoordinateGridLines(engine::Map& Map, TMapXLayer& Grid, const engine::Rectangle& View, int ScaleIndex,
                             const engine::Style& Style);

// Closed five-point polylines of the sheets of ScaleIndex from (XMin, YMin) on, column by column
// from the left, each column from the bottom, while a sheet's corner lies below XMax and YMax
// (the last ones may reach beyond), into the layer of Grid in Style; with Merge they end as one
// object and the table is packed. Nothing when XMin >= XMax or YMin >= YMax. Same batch,
// numeric system and failure rules as the coordinate grid (nothing is combined after a failure).
bool DrawSheetGridOutlines(engine::Map& Map, TMapXLayer& Grid, double XMin, double YMin, double XMax, double YMax,
                           int ScaleIndex, const engine::Style& Style, bool Merge);
