// The map operation "Проставить расстояния": the length of every side of the selected polygons and
// polylines as a text outside the side's middle, level at a distance or turned along the side so
// that it never reads upside down.
//
// Decisions:
// - The dialog's "-1" of the vertex precision means the vertices as stored (-2 is kept); as the
//   dialog always comes first, the program's point-rounding setting never applies here.
// - The rotation goes into a copy of the remembered text style; the remembered style keeps its own.
#pragma once

struct TOperationRun;

void LabelLengths(TOperationRun& Run);
void RegisterLengthLabels();
