// The object-process branch of the construction tools: the reference points clicked with a
// construction tool get their markers on the creation layer, and the last point of a set hands
// them to the window's construction routine under the tool's operation code.
//
// Decisions:
// - A point construction (tools 15 to 20 and 28) leaves its points as the previous points and ends
//   the drawing; with SaveBuildPoints its pending object is saved at once by a second finish.
// - The mouse-driven tools and the recalculations (21 to 24, 26, 27, 51) end with a cancel, which
//   also makes the select tool current again.
#pragma once

#include "app/mapwindow/ObjectProcessHooks.h"

// The operation code that finishing a construction tool runs; 0 for a tool without one.
int ConstructionToolOperation(int Tool);
// The number of reference points that completes the tool's set; 0 for the one-click tools.
int ConstructionToolPoints(int Tool);

class TConstructionToolBranch : public TObjectProcessBranch {
public:
    bool Begin(MapWindowContext& Window) override;
    void ToolUsed(MapWindowContext& Window) override;
    void MouseMove(MapWindowContext& Window, engine::Points& Points) override;
    void Finish(MapWindowContext& Window) override;
    void DropVertex(MapWindowContext& Window) override;
};

// Installs the branch into MapWindowHooks() (every map window of the run uses it).
void InstallConstructionToolBranch();
