/*
 * Computes a shift, a turn or a fit from remembered points and applies it to single coordinates.
 * MakeRecalcTransform reads the points from the flat array and reduces them to a vector, a centre
 * and an angle; Apply then needs only those, and Message turns the same values into text. When
 * MakeRecalcTransform returns false there is no new movement to apply.
 */
#include "construction/RecalcTransform.h"

#include "core/geometry/MathOp.h"
#include "core/base/Strings.h"

namespace {

struct TXY {
    double X, Y;
};

// Coordinates lie as X, Y pairs: slot rcFitTarget with point 1 reads entries 18 and 19.
TXY At(const double* Coords, int Slot, int Point)
{
    return {Coords[Slot + 2 * Point], Coords[Slot + 2 * Point + 1]};
}

bool Coincide(const TXY& A, const TXY& B)
{
    return PointDistance(A.X, A.Y, B.X, B.Y) == 0;
}

QString Num(double V)
{
    return FloatToStrGeneral(V);
}

} // namespace

void TRecalcTransform::Apply(double& X, double& Y) const
{
    switch (Action) {
    case TRecalcAction::Shift:
        X += DX;
        Y += DY;
        break;
    case TRecalcAction::Rotate:
        RotatePoint(X, Y, CX, CY, Alpha, X, Y);
        break;
    case TRecalcAction::Fit:
        // The shift comes first, because the centre is the target point, where the shifted source
        // point already lies.
        RotatePoint(X, Y, CX, CY, Alpha, X + DX, Y + DY);
        break;
    }
}

QString TRecalcTransform::Message() const
{
    const QString shift = QStringLiteral("   dX=") + Num(DX) + QStringLiteral("\r   dY=") + Num(DY) +
                          QStringLiteral("\r   XY=") + Num(XY);
    const QString turn =
        QStringLiteral("  alpha=") + Num(Alpha) + QStringLiteral("\r  alpha в град.=") + DegToDmsText(Alpha);
    switch (Action) {
    case TRecalcAction::Shift:
        return QStringLiteral("Перерасчет координат на расстояние:\r") + shift;
    case TRecalcAction::Rotate:
        return QStringLiteral("Перерасчет координат на угол:\r") + turn;
    case TRecalcAction::Fit:
        break;
    }
    return QStringLiteral("Перерасчет координат по трем точках:\r") + shift + QStringLiteral("\r") + turn;
}

bool MakeRecalcTransform(TRecalcAction Action, const double* Coords, TRecalcTransform& Result)
{
    // Built in a local, so a refused movement leaves Result untouched.
    TRecalcTransform t;
    t.Action = Action;
    switch (Action) {
    case TRecalcAction::Shift: {
        const TXY a = At(Coords, rcShiftStart, 0), b = At(Coords, rcShiftStart, 1);
        t.DX = b.X - a.X;
        t.DY = b.Y - a.Y;
        t.XY = PointDistance(a.X, a.Y, b.X, b.Y);
        if (t.XY == 0)
            return false;
        break;
    }
    case TRecalcAction::Rotate: {
        const TXY c = At(Coords, rcRotateCentre, 0), s = At(Coords, rcRotateCentre, 1),
                  e = At(Coords, rcRotateCentre, 2);
        if (Coincide(c, s) || Coincide(c, e))
            return false;
        t.CX = c.X;
        t.CY = c.Y;
        t.Alpha = AngleBetweenDirs(c.X, c.Y, s.X, s.Y, e.X, e.Y);
        if (t.Alpha == 0 || t.Alpha == 360)
            return false;
        break;
    }
    case TRecalcAction::Fit: {
        const TXY s1 = At(Coords, rcFitSource, 0), s2 = At(Coords, rcFitSource, 1);
        const TXY t1 = At(Coords, rcFitTarget, 0), t2 = At(Coords, rcFitTarget, 1);
        if (Coincide(s1, s2) || Coincide(t1, t2))
            return false;
        t.DX = t1.X - s1.X;
        t.DY = t1.Y - s1.Y;
        t.XY = PointDistance(t1.X, t1.Y, s1.X, s1.Y);
        t.CX = t1.X;
        t.CY = t1.Y;
        // The second source point is shifted first, so that both directions start at t1. Source
        // (0, 0) to (1, 0) and target (10, 0) to (10, 1) give DX = 10 and the angle from (11, 0)
        // to (10, 1) about (10, 0), which is 90. An angle of 0 is accepted here; the fit is then a
        // plain shift.
        t.Alpha = AngleBetweenDirs(t1.X, t1.Y, s2.X + t.DX, s2.Y + t.DY, t2.X, t2.Y);
        break;
    }
    }
    Result = t;
    return true;
}
