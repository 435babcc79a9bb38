// "Создание границы": a hatched strip of a given width grown along the point objects the user
// selects one after another; each new point extends the same strip object until the command is
// given again.
//
// Decisions:
// - The strip being grown (its centre, left and right lines and the object written) lives in a
//   state of its own, not in the window's pending constructed object, which the object process
//   drops on every cancel.
// - A "В таблицу" text that names no layer of the window is refused with "Слой ... не загружен.".
// - The strip's outline is the right line forward and the left line backward, closed; for "Слева"
//   the right line is the centre line, for "Справа" the left one is.
#pragma once

struct TOperationRun;

void BuildBorder(TOperationRun& Run);
void BuildBorderSelection(TOperationRun& Run);
void RegisterBorderStrip();
