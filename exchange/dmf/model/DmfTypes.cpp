/*
 * Builds points from doubles, recognises separator points and merges rectangles.
 */
#include "exchange/dmf/model/DmfTypes.h"

#include <algorithm>
#include <cmath>

T3DPoint MakePoint3D(double X, double Y, double Z)
{
    T3DPoint p;
    p.X = TExtended::FromDouble(X);
    p.Y = TExtended::FromDouble(Y);
    p.Z = TExtended::FromDouble(Z);
    return p;
}

bool IsSeparatorPoint(const T3DPoint& Point)
{
    return Point.Kind != 4 && std::fabs(std::fabs(Point.X.ToDouble()) - DmfSeparatorValue) <= 1e-6;
}

TVectorRect TVectorRect::United(const TVectorRect& Other) const
{
    TVectorRect r;
    r.MinY = std::min(MinY, Other.MinY);
    r.MinX = std::min(MinX, Other.MinX);
    r.MaxX = std::max(MaxX, Other.MaxX);
    r.MaxY = std::max(MaxY, Other.MaxY);
    return r;
}
