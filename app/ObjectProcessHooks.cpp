/*
 * Holds the one program-wide set of map-window hooks and picks from it the branch that serves a
 * tool kind.
 */
#include "app/ObjectProcessHooks.h"

TMapWindowHooks& MapWindowHooks()
{
    static TMapWindowHooks hooks;
    return hooks;
}

// Must name the same kinds for which Branch returns a member.
bool TMapWindowHooks::RunsInBranch(TMapToolKind Kind)
{
    return Kind == TMapToolKind::Construction || Kind == TMapToolKind::RestrictionZone ||
           Kind == TMapToolKind::SnapshotMove;
}

// The hooks keep ownership of the result. It is also null for a branch kind whose member is not
// set.
TObjectProcessBranch* TMapWindowHooks::Branch(TMapToolKind Kind) const
{
    switch (Kind) {
    case TMapToolKind::Construction:
        return ConstructionBranch.get();
    case TMapToolKind::RestrictionZone:
        return ZoneBranch.get();
    case TMapToolKind::SnapshotMove:
        return SnapshotMoveBranch.get();
    case TMapToolKind::Drawing:
    case TMapToolKind::TextRotation:
        break;
    }
    return nullptr;
}
