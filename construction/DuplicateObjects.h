// The map operation "Выделить дубликаты объектов": for the selected objects of the editable layer,
// the other objects of that layer with the same coordinates (each value cut to four decimals, in
// the same order) are counted and become the layer's selection.
//
// Decisions:
// - Candidates are the objects sharing any point with a source; a duplicate found is no longer a
//   source itself, so a pair of selected duplicates counts once.
#pragma once

struct TOperationRun;

void SelectDuplicates(TOperationRun& Run);
void RegisterDuplicateObjects();
