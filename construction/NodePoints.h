// The map operation "Выделение узлов объекта": a point symbol on every node of the selected polygons
// and polylines, a region part's closing point left out.
#pragma once

struct TOperationRun;

void NodesToPoints(TOperationRun& Run);
void RegisterNodePoints();
