// The map operation "Петли во внутренние контура": a selected polygon of the editable layer that
// passes twice through one vertex is rebuilt from the complement of it within a frame, so that
// every loop becomes a ring of its own; on the catalogue tables (and their working-set copies, by
// exact name) obj_sq and obj_perim are written again and the user is told to renumber.
//
// Decisions:
// - The numbering notice is a plain box of the platform: silent mode does not keep it back.
#pragma once

struct TOperationRun;

void ConvertLoopsToHoles(TOperationRun& Run);
void RegisterLoopsToHoles();
