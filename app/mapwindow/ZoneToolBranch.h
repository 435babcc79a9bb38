// The object-process branch of the restriction-zone tools (40-47, 49): a utility line drawn click
// by click becomes two objects, the line in its line layer and the zone strip around it in the
// layer "зона_" + that name, with the attribute texts of the zone tools' settings window.
//
// Decisions:
// - both layers are checked at the first click and again at the finish; the zone and the line are
//   built, their coordinates rounded and only then written, so a drawing stores both or neither
//   (a zone written before a failing line is deleted again);
// - the six attributes go into the zone's row with the zone's one write; fields the zone table
//   lacks are skipped.
#pragma once

#include "app/mapwindow/ObjectProcessHooks.h"

#include <QString>

// "зона_" + the line layer name of the zone tool.
QString ZoneLayerNameOfTool(int Tool);

class TZoneToolBranch : public TObjectProcessBranch {
public:
    bool Begin(MapWindowContext& Window) override;
    void ToolUsed(MapWindowContext& Window) override;
    void MouseMove(MapWindowContext& Window, engine::Points& Points) override;
    void Finish(MapWindowContext& Window) override;
};

// Installs the branch into MapWindowHooks() (every map window of the run uses it).
void InstallZoneToolBranch();
