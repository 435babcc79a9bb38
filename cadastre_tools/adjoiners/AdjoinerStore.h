// The store step of the adjoiner creation (code 57 of TFormMainMap::CreateAdjoiner): the stretch the
// window collected (AdjoinerDrawing.h: the points and the strip's two edges) and the
// creation context (AdjoinerContext.h) written as the rows of one adjoining owner: "brd", two "lin"
// with leaders, "le1", "le2", "nam" with the person data, one "pts" per node.
//
// Decisions:
// - The obj_id is taken with IssueObjectNumber under the catalogue's lock before any row is written
//   (or from a block reserved the same way, TAdjoinerNumberBlock): two program instances never store
//   two owners under one number; a store that fails at its "brd" row leaves that number unused.
// - The ring questions come first and are asked only outside silent mode; Cancel writes nothing and
//   takes no number.
// - A row that fails stops the store with its error box; the rows written before it stay.
// - Edges that do not match the points (a caller that filled only the points) are grown again from
//   the points.
#pragma once

#include "cadastre_tools/adjoiners/AdjoinerRecord.h"

class MapWindowContext;

enum class TAdjoinerStoreResult { Stored, Cancelled, Failed };

TAdjoinerStoreResult StoreAdjoiner(MapWindowContext& Window);

// While it lives, the owners stored take their obj_id from Count numbers starting at First, in
// order, instead of IssueObjectNumber (a batch that reserved them in one block under the counter's
// lock); once they are used up the store takes its numbers from the counter again. Scopes nest.
class TAdjoinerNumberBlock {
public:
    TAdjoinerNumberBlock(int First, int Count);
    ~TAdjoinerNumberBlock();
    TAdjoinerNumberBlock(const TAdjoinerNumberBlock&) = delete;
    TAdjoinerNumberBlock& operator=(const TAdjoinerNumberBlock&) = delete;

private:
    int SavedNext_, SavedEnd_;
};

// Called before each row is added, with its kind (tests throw from it to fail that row).
extern void (*AdjoinerRowStagedHook)(TAdjoinerRow Kind);
