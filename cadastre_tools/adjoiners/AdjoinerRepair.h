// "Исправление смежников": an administrator's repair of the selected owners of "smezhiniki_cdb":
// first-letter rows stored as "let" renamed "le1"; missing letter, name and leader rows made again
// from the owner's strip ("brd"); "pts" rows without a node number numbered from the boundary point
// of "tohki_cdb" at the same place.
//
// Decisions:
// - The strip's first part K (its closing repeat dropped) is read as stored; its first half
//   K[0] .. K[h-1], h = |K| / 2 rounded down, is the edge the strip starts with. Re-made letters
//   stand AdjoinBorderHeight beyond that edge's ends (not the 3 m further of a new owner's letters);
//   they, and a re-made name, are hidden points that the label command turns into texts.
// - Leaders are made only when the owner has no "lin" row at all; one leader of two is left alone.
// - "pts" rows are numbered once none of the owner's "pts" rows carries a node number; a boundary
//   point counts when its pt_x and pt_y texts equal the row's (so "10.00" is not "10.0"). Ids reach
//   the searches only as bound values.
// - Without "tohki_cdb" in the window the numbering is skipped with one warning per run of the
//   repair; the other steps run.
// - Each step reports its own failure and the next step of the same owner still runs; rows written
//   before a failure stay.
#pragma once

class MapWindowContext;

void RepairAdjoiners(MapWindowContext& Window);
