// The map operation "Нумерация узлов объекта": the number of every vertex of the selected lines
// and polygons as a text beside it, each part numbered from 1 in stored order, a closing point
// left without a number.
#pragma once

struct TOperationRun;

void NumberNodes(TOperationRun& Run);
void RegisterNodeNumberLabels();
