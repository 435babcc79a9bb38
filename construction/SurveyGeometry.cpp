/*
 * Computes points of survey constructions from plane coordinates, with no map or window involved.
 * The angular, direct and polar routines turn a known direction by the given angle; the last two
 * then measure the distance along the turned ray with Along. The perpendicular routine measures
 * along the base first and then sideways. For a linear notch, CircleCrossings yields the candidate
 * points and ChooseNotchCrossing picks one by its side of the base.
 */
#include "construction/SurveyGeometry.h"

#include "core/geometry/MathOp.h"

#include <algorithm>
#include <cmath>

namespace {

// The counter-clockwise turn that opens Angle towards Side.
double TurnTowards(int Side, double Angle)
{
    // An angle of 30 stays 30 on the left and becomes 330 on the right, which is 30 clockwise.
    return Side == tsLeft ? Angle : 360 - Angle;
}

// The comparison is exact, so points that differ by the smallest amount still count as a base with
// a direction.
bool SamePoint(const engine::Point& A, const engine::Point& B)
{
    return A.X == B.X && A.Y == B.Y;
}

// The point Distance from Base along Base->Towards.
engine::Point Along(const engine::Point& Base, const engine::Point& Towards, double Distance)
{
    engine::Point x;
    OffsetPointAlong(2, x.X, x.Y, Base.X, Base.Y, Towards.X, Towards.Y, Base.X, Base.Y, Distance);
    return x;
}

} // namespace

bool AngularNotchPoint(const engine::Point& P1, const engine::Point& P2, int Side, double A1, double A2,
                       engine::Point& X)
{
    if (SamePoint(P1, P2))
        return false;
    // The rays: P2 turned about P1 by A1, and P1 turned about P2 by A2 the other way round, each
    // opening towards the same side of the base.
    engine::Point r1, r2;
    RotatePoint(r1.X, r1.Y, P1.X, P1.Y, TurnTowards(Side, A1), P2.X, P2.Y);
    // Seen from P2 the base runs the opposite way, so the turn is mirrored. With P1 (0, 0), P2
    // (10, 0), both angles 60 and the left side, the turns are 60 and 300 and the rays meet near
    // (5, 8.66).
    RotatePoint(r2.X, r2.Y, P2.X, P2.Y, 360 - TurnTowards(Side, A2), P1.X, P1.Y);
    return LineIntersection(X.X, X.Y, P1.X, P1.Y, r1.X, r1.Y, P2.X, P2.Y, r2.X, r2.Y);
}

TNotchCrossing ChooseNotchCrossing(const engine::Points& Crossings, const engine::Point& P1,
                                   const engine::Point& P2, int Side, engine::Point& X)
{
    const int n = Crossings.Count();
    if (n == 0)
        return TNotchCrossing::None;
    // A single crossing is taken without a side test. Where circles touch, the point lies on the
    // base line, which PointSideOfLine counts as side 2, so a request for side 1 would otherwise
    // fail.
    if (n == 1) {
        X = Crossings.Item(1);
        return TNotchCrossing::Found;
    }
    for (int i = 1; i <= n; ++i) {
        const engine::Point p = Crossings.Item(i);
        if (PointSideOfLine(P1.X, P1.Y, P2.X, P2.Y, p.X, p.Y) == Side) {
            X = p;
            return TNotchCrossing::Found;
        }
    }
    return TNotchCrossing::WrongSide;
}

engine::Points CircleCrossings(const engine::Point& P1, double R1, const engine::Point& P2, double R2)
{
    engine::Points crossings;
    const double dx = P2.X - P1.X;
    const double dy = P2.Y - P1.Y;
    const double d = std::hypot(dx, dy);
    // Zero distance would divide by zero below; the negated comparisons also reject a NaN radius.
    if (d == 0 || !(R1 > 0) || !(R2 > 0))
        return crossings;
    const double slack = 1e-9 * (R1 + R2);
    if (d > R1 + R2 + slack || d < std::fabs(R1 - R2) - slack)
        return crossings;
    // a: from P1 along the base to the chord of the crossings; h: half the chord.
    const double a = (R1 * R1 - R2 * R2 + d * d) / (2 * d);
    // For radii 5 and 5 with centres 6 apart, a = 3 and h = 4.
    const double h2 = R1 * R1 - a * a;
    // Touching circles can give a slightly negative h2 through rounding or the slack, and its
    // square root would be NaN. Setting h to exactly 0 also makes the equality test below
    // reliable.
    const double h = h2 > slack * slack ? std::sqrt(h2) : 0.0;
    const double ux = dx / d, uy = dy / d;
    const double mx = P1.X + a * ux, my = P1.Y + a * uy;
    if (h == 0) {
        crossings.AddXY(mx, my);
        return crossings;
    }
    crossings.AddXY(mx - h * uy, my + h * ux); // left of P1->P2
    crossings.AddXY(mx + h * uy, my - h * ux);
    return crossings;
}

bool PerpendicularPoint(const engine::Point& P1, const engine::Point& P2, int Side, double D1, double D2,
                        engine::Point& X)
{
    if (SamePoint(P1, P2))
        return false;
    const engine::Point foot = Along(P1, P2, D1);
    OffsetPointSideways(Side, X.X, X.Y, P1.X, P1.Y, P2.X, P2.Y, foot.X, foot.Y, D2);
    return true;
}

int DirectSurveySide(const engine::Point& Station, const engine::Point& Direction)
{
    return PointSideOfLine(Station.X, Station.Y, Station.X, Station.Y + 10, Direction.X, Direction.Y);
}

engine::Point DirectSurveyPoint(const engine::Point& Station, int Side, double Angle, double Distance)
{
    // The 10 just gives the north line a length; Along sets the final distance. Angle 90 on side 2
    // with distance 50 leads from (100, 100) to (150, 100).
    const engine::Point north(Station.X, Station.Y + 10);
    engine::Point r;
    RotatePoint(r.X, r.Y, Station.X, Station.Y, TurnTowards(Side, Angle), north.X, north.Y);
    return Along(Station, r, Distance);
}

bool PolarPoint(const engine::Point& Pole, const engine::Point& Orientation, int Side, double Angle,
                double Distance, engine::Point& X)
{
    if (SamePoint(Pole, Orientation))
        return false;
    engine::Point r;
    RotatePoint(r.X, r.Y, Pole.X, Pole.Y, TurnTowards(Side, Angle), Orientation.X, Orientation.Y);
    X = Along(Pole, r, Distance);
    return true;
}
