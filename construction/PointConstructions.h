// Constructions on two reference points: the middle point (a pending object) and points at a fixed
// step from the first point towards the second, written at once into a chosen table.
//
// Decisions:
// - A step of 0 is refused with "Расстояние не может быть равным 0." before any point is made; a
//   step text that is no number keeps the remembered step.
// - A table name typed into "В таблицу" that names no layer of the window is refused with
//   "Слой \"" + name + "\" не загружен."; nothing is created.
// - 100 points or more are made under the progress window, whose "Стоп" ends the loop; the points
//   already written stay.
#pragma once

struct TOperationRun;

void BuildMiddlePoint(TOperationRun& Run);
void BuildPointsAtDistance(TOperationRun& Run);

// Registers codes 25 and 26 with the construction dispatcher.
void RegisterPointConstructions();
