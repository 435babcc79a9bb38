// The rigid movements of the coordinate recalculation: a shift by the vector between two points, a
// rotation about a centre by the turn between two directions, and a fit that carries a source point
// onto a target point and the source direction onto the target direction. Pure arithmetic on the
// remembered coordinates, with the text of the construction message window.
//
// Decisions:
// - Coincident points refuse the movement: a shift of length 0, a rotation by exactly 0 or 360
//   degrees, a rotation whose centre equals its start or end point, and a fit whose two source or
//   two target points coincide (their direction would be undefined and turn everything at random).
// - The third source and target points of the fit take no part.
#pragma once

#include <QString>

enum class TRecalcAction { Shift = 0, Rotate = 1, Fit = 2 };

// Slots of the 22 remembered coordinates, in the order of the dialog's edits.
enum TRecalcCoord : int {
    rcShiftStart = 0,   // X, Y of the start point; the end point follows
    rcRotateCentre = 4, // X, Y of the centre; start and end points follow
    rcFitSource = 10,   // the three source points
    rcFitTarget = 16,   // the three target points
    rcCount = 22
};

struct TRecalcTransform {
    TRecalcAction Action = TRecalcAction::Shift;
    double DX = 0, DY = 0, XY = 0; // shift and fit
    double Alpha = 0;              // rotation and fit: degrees counter-clockwise
    double CX = 0, CY = 0;         // the centre of the turn

    // The moved point.
    void Apply(double& X, double& Y) const;
    // The text of the construction message window; each line break a CR.
    QString Message() const;
};

// The movement of Action from Coords (rcCount values); false when its points coincide.
bool MakeRecalcTransform(TRecalcAction Action, const double* Coords, TRecalcTransform& Result);
