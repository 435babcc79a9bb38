// The object-process branch of the snapshot-move tools (52 "google", 53 "публичная"): the user
// clicks a point of a web-map snapshot made in this run and then the place where it belongs; every
// control point of the snapshot's raster table is shifted by that vector and the layer reopened.
//
// Decisions:
// - only a table lying directly in the run's cache folder is moved (a snapshot of an earlier run,
//   opened from a workspace, is the user's own file);
// - the shifted table is written under a temporary name and renamed into place before the layer is
//   taken out and added again at the bottom, marked temporary; a read or write failure leaves the
//   file and the layer as they were.
#pragma once

#include "app/mapwindow/ObjectProcessHooks.h"

class TSnapshotMoveBranch : public TObjectProcessBranch {
public:
    bool Begin(MapWindowContext& Window) override;
    void ToolUsed(MapWindowContext& Window) override;
    void MouseMove(MapWindowContext& Window, engine::Points& Points) override;
    void Finish(MapWindowContext& Window) override;
};

// Installs the branch into MapWindowHooks() (every map window of the run uses it).
void InstallSnapshotMoveBranch();
