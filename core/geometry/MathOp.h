// Plane geometry of the program: distances, directional angles as surveyors use them (from north,
// clockwise), rotations, offsets, intersections, ring orientation, offset lines and DMS texts.
// Pure functions on plane coordinates (X east, Y north); angles in degrees.
#pragma once

#include "core/base/Types.h"

#include <QString>
#include <cstdint>

// Side or turning code: 0 none or undetermined, 1 left (counter-clockwise), 2 right (clockwise),
// 3 clockwise by the count of turning angles, 4 counter-clockwise by that count.
using TTurnSide = std::uint8_t;
inline constexpr TTurnSide tsNone = 0;
inline constexpr TTurnSide tsLeft = 1;
inline constexpr TTurnSide tsRight = 2;
inline constexpr TTurnSide tsClockwiseByAngles = 3;
inline constexpr TTurnSide tsCounterClockwiseByAngles = 4;

inline constexpr double DegreesPerRadian = 57.29577951308232;
inline constexpr double RadiansPerDegree = 0.017453292519943295;

// Two points closer than this in both coordinates are one point (PointDistance gives 0).
inline constexpr double PointTolerance = 1e-5;

// Ring index steps: 0-based rings (0 .. Count-1) and 1-based rings (1 .. Count).
int RingNextIndex(int I, int Count);
int RingPrevIndex(int I, int Count);
int RingNextIndex1(int I, int Count);
int RingPrevIndex1(int I, int Count);
// 1 <-> 2, 3 <-> 4, anything else 0.
TTurnSide OppositeSide(int Code);

// Distance of two points; 0 when they agree within PointTolerance in both coordinates.
double PointDistance(double X1, double Y1, double X2, double Y2);
// Directional angle of P1 -> P2 (0..360 from north, clockwise): Kind 1 direct, 2 reverse, else 0.
double DirAngle(int Kind, double X1, double Y1, double X2, double Y2);
// Clockwise turn from the direction P1 -> P3 to the direction P1 -> P2, in [0, 360).
double AngleBetweenDirs(double X1, double Y1, double X2, double Y2, double X3, double Y3);
// Unsigned angle at P1 between P2 and P3, 0..180.
double AngleAtVertex(double X1, double Y1, double X2, double Y2, double X3, double Y3);
// Mathematical angle of the vector P1 -> P2 (counter-clockwise from +X), in [-180, 180).
double VectorAngle(double X1, double Y1, double X2, double Y2);
// Distance of P from the line P1P2: positive on the left of P1 -> P2, negative on the right.
double SignedDistanceToLine(double X1, double Y1, double X2, double Y2, double PX, double PY);
// Side of P seen from P1 -> P2: 1 left, 2 right (also on the line), 0 when undetermined.
TTurnSide PointSideOfLine(double X1, double Y1, double X2, double Y2, double PX, double PY);
// The vector product A x B.
void CrossProduct3(double& X, double& Y, double& Z, double AX, double AY, double AZ, double BX, double BY,
                   double BZ);

// P rotated about C by Angle degrees counter-clockwise.
void RotatePoint(double& X, double& Y, double CX, double CY, double Angle, double PX, double PY);
// B moved by Dist perpendicular to P1 -> P2: Side 1 to the left, 2 to the right.
void OffsetPointSideways(int Side, double& X, double& Y, double X1, double Y1, double X2, double Y2,
                         double BX, double BY, double Dist);
// B moved by Dist along P1 -> P2: Dir 2 forwards, 1 backwards.
void OffsetPointAlong(int Dir, double& X, double& Y, double X1, double Y1, double X2, double Y2, double BX,
                      double BY, double Dist);
// The point on the perpendicular to P1P2 through P2 at P's signed distance from the line.
void ProjectOntoPerpendicular(double& X, double& Y, double X1, double Y1, double X2, double Y2, double PX,
                              double PY);
// The foot of the perpendicular from P to the line P1P2.
void PerpendicularFoot(double& X, double& Y, double X1, double Y1, double X2, double Y2, double PX,
                       double PY);
// Upper-left corner of a box (size of R1..R2) placed at P2 on the side away from P1.
void BoxPositionBeyondPoint(double& X, double& Y, double X1, double Y1, double X2, double Y2, double RX1,
                            double RY1, double RX2, double RY2);

// Intersections; the outputs are left untouched when the result is false.
// Crossing of the lines P1P2 and P3P4; false for parallel (within rounding) or degenerate lines.
bool LineIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                      double X4, double Y4);
// Crossing of the ray from P1 through P2 with the line P3P4.
bool RayLineIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3,
                         double Y3, double X4, double Y4);
// Crossing of the line P1P2 with the segment P3P4.
bool LineSegmentIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3,
                             double Y3, double X4, double Y4);
// Crossing of the segments P1P2 and P3P4.
bool SegmentIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3,
                         double Y3, double X4, double Y4);

// Orientation of the ring of the first Count points: 1 counter-clockwise, 2 clockwise, 0 none.
TTurnSide RingOrientation(const TDinArrayOfPoints& Points, int Count);
// Orientation by counting the turning angles: 4 counter-clockwise, 3 clockwise, 0 none.
TTurnSide RingTurnBalance(const TDinArrayOfPoints& Points, int Count);
// First index whose X and Y equal the given ones exactly; -1 when none.
int FindPointIndex(const TDinArrayOfPoints& Points, double X, double Y);
// Grows lines parallel to a polyline at distance Dist by the segment (Prev -> X,Y), the vertices
// Index-2 and Index-1 of the centre line. Kind 0 left, 1 right, 2 both; the other array gets the centre.
bool AddOffsetSegment(int Index, int Kind, TDinArrayOfPoints& Left, double X, double Y, double PrevX,
                      double PrevY, double Dist, TDinArrayOfPoints& Right);

// Degrees as texts of degrees, minutes and seconds (seconds rounded, carried into minutes and degrees).
void DegToDmsParts(QString& DegText, QString& MinText, QString& SecText, double Value);
// For example 12°30’05”.
QString DegToDmsText(double Value);
int DmsDegrees(double Value);
int DmsMinutes(double Value);
int DmsSeconds(double Value);
// Deg plus (60 Min + Sec) / 3600 to six decimals; the sign of Deg applies to the whole.
double DmsToDeg(int Deg, int Min, int Sec);
