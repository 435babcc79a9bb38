// The geometry of the surveying constructions on plane coordinates (X east, Y north): the angular
// notch, the choice among the crossings of a linear notch, the perpendicular offset, the direct
// survey and the polar point. Angles are decimal degrees; a side is PointSideOfLine's: 1 left of
// the base direction, 2 right of it or on its line.
//
// Decisions:
// - Every angle opens from its base direction towards the side given: counter-clockwise on side 1,
//   clockwise on side 2.
// - A base of zero length has no direction: the routines that need one give no point (false).
// - CircleCrossings serves the linear notch where the map engine's 999-gons of its circles fail it:
//   circles that touch (lengths whose sum equals the base, which the dialog admits).
#pragma once

#include "engine/Points.h"
#include "engine/geometry/Point.h"

// Angular notch: the point seen from P1 under A1 (opened from P1->P2) and from P2 under A2 (opened
// from P2->P1), both towards Side. False when the two rays do not cross (parallel lines).
bool AngularNotchPoint(const engine::Point& P1, const engine::Point& P2, int Side, double A1, double A2,
                       engine::Point& X);

// How the crossing of a linear notch was chosen.
enum class TNotchCrossing {
    Found,    // X holds the point
    None,     // the circles do not cross
    WrongSide // no crossing lies on the side asked for
};
// Linear notch: of the crossings of the two circles, in the order given, the only one, or else the
// first that lies on Side of P1->P2.
TNotchCrossing ChooseNotchCrossing(const engine::Points& Crossings, const engine::Point& P1,
                                   const engine::Point& P2, int Side, engine::Point& X);

// The crossing points of the exact circles (P1, R1) and (P2, R2): two, the left of P1->P2 first;
// one where they touch (within a relative 1e-9 of the radii); none when they are apart, one lies
// inside the other or they share their centre.
engine::Points CircleCrossings(const engine::Point& P1, double R1, const engine::Point& P2, double R2);

// Perpendicular offset: D1 from P1 along P1->P2 (a foot F; F = P1 for D1 = 0), then D2 from F square
// to the base on Side. False for a zero-length base.
bool PerpendicularPoint(const engine::Point& P1, const engine::Point& P2, int Side, double D1, double D2,
                        engine::Point& X);

// Direct survey: the side of Direction seen along the north line through Station (1 west, 2 east or
// on the line, also when Direction is the station itself).
int DirectSurveySide(const engine::Point& Station, const engine::Point& Direction);
// Direct survey: the point Distance from Station whose direction makes Angle with the north, turned
// towards Side.
engine::Point DirectSurveyPoint(const engine::Point& Station, int Side, double Angle, double Distance);

// Polar point: the point Distance from Pole whose direction makes Angle with Pole->Orientation,
// turned towards Side. False when the pole and the orientation point coincide.
bool PolarPoint(const engine::Point& Pole, const engine::Point& Orientation, int Side, double Angle,
                double Distance, engine::Point& X);
