/*
 * Builds, measures and intersects map rectangles held as four corner points, scales window
 * rectangles and converts pixels to physical units. P[0] and P[3] are opposite corners, P[1]
 * shares its X with P[0] and P[2] shares its Y with P[0]; the width, height and overlap code
 * relies on that layout. IntersectMapRects first asks MapRectsApart, then builds the common part
 * and classifies it by its width and height.
 */
#include "core/geometry/MapRects.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The resolution assumed when there is neither a device nor a screen (no GUI application).
constexpr int DefaultPixelsPerInch = 96;

int ScreenPixelsPerInch(bool Horizontal)
{
    // The cast gives null without an application object or with a non-GUI one, so no screen is
    // asked for and the default applies.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const double dpi = Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
            if (dpi > 0.0)
                return static_cast<int>(std::lround(dpi));
        }
    }
    return DefaultPixelsPerInch;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The limits are tested before the
// cast, because converting a double outside the int range is undefined; infinities end at the
// limits too.
int roundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v); // the default rounding mode rounds halves to even
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

} // namespace

void SetMapPoint(TMapPoint& P, double X, double Y)
{
    P.X = X;
    P.Y = Y;
}

double MapPointDistance(const TMapPoint& A, const TMapPoint& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

void MakeMapRect(TMapRect& R, double X1, double Y1, double X2, double Y2)
{
    SetMapPoint(R.P[0], X1, Y1);
    SetMapPoint(R.P[1], X1, Y2);
    SetMapPoint(R.P[2], X2, Y1);
    SetMapPoint(R.P[3], X2, Y2);
}

void MapRectFromPoints(const TMapPoint& P1, const TMapPoint& P2, TMapRect& R)
{
    R.P[0] = P1;
    R.P[3] = P2;
    SetMapPoint(R.P[1], P1.X, P2.Y);
    SetMapPoint(R.P[2], P2.X, P1.Y);
}

double MapRectWidth(const TMapRect& R)
{
    return MapPointDistance(R.P[0], R.P[2]);
}

double MapRectHeight(const TMapRect& R)
{
    return MapPointDistance(R.P[0], R.P[1]);
}

bool MapRectsApart(const TMapRect& A, const TMapRect& B, int Mode)
{
    if (Mode == 0) {
        // Y grows upwards here, so B.P[3].Y > A.P[0].Y means that B's bottom edge lies above A's
        // top edge. The comparisons are strict, which is why touching edges are not apart.
        return B.P[0].X > A.P[3].X || A.P[0].X > B.P[3].X || B.P[3].Y > A.P[0].Y || A.P[3].Y > B.P[0].Y;
    }
    if (Mode == 1) {
        const bool overlap =
            B.P[0].X <= A.P[3].X && A.P[0].X <= B.P[3].X && A.P[3].Y >= B.P[0].Y && B.P[3].Y >= A.P[0].Y;
        return !overlap;
    }
    return false;
}

int IntersectMapRects(const TMapRect& A, const TMapRect& B, TMapRect& R)
{
    if (MapRectsApart(A, B, 0))
        return 0;
    // The inner edges are all computed before R is written, so R may be the same object as A or B.
    // For A from (0,10) to (10,0) and B from (5,20) to (15,10), the result runs from (5,10) to
    // (10,10): no height, so 2 is returned.
    const double x1 = std::max(A.P[0].X, B.P[0].X);
    const double y1 = std::min(A.P[0].Y, B.P[0].Y);
    const double x2 = std::min(A.P[3].X, B.P[3].X);
    const double y2 = std::max(A.P[3].Y, B.P[3].Y);
    MakeMapRect(R, x1, y1, x2, y2);
    const bool noWidth = MapRectWidth(R) == 0.0;
    const bool noHeight = MapRectHeight(R) == 0.0;
    if (noWidth && noHeight)
        return 1;
    if (noWidth || noHeight)
        return 2;
    return 3;
}

int PixelsToHiMetric(int Pixels, int PixelsPerInch)
{
    if (PixelsPerInch <= 0)
        return 0;
    const std::int64_t num = static_cast<std::int64_t>(Pixels) * 2540;
    // Adding half the divisor to the magnitude rounds halves away from zero for both signs. One
    // pixel at 96 per inch gives (5080 + 96) / 192 = 26, and -1 gives -26.
    const std::int64_t magnitude = (std::llabs(num) * 2 + PixelsPerInch) / (2 * std::int64_t{PixelsPerInch});
    // Beyond the integer range the result saturates rather than wraps.
    const std::int64_t value =
        std::clamp<std::int64_t>(num < 0 ? -magnitude : magnitude, INT32_MIN, INT32_MAX);
    return static_cast<int>(value);
}

int PixelsToHiMetricX(const QPaintDevice* DC, int Pixels)
{
    const int ppi = DC != nullptr ? DC->logicalDpiX() : ScreenPixelsPerInch(true);
    return PixelsToHiMetric(Pixels, ppi);
}

int PixelsToHiMetricY(const QPaintDevice* DC, int Pixels)
{
    const int ppi = DC != nullptr ? DC->logicalDpiY() : ScreenPixelsPerInch(false);
    return PixelsToHiMetric(Pixels, ppi);
}

void ScaleRect(const TRect& R, TRect& Out, double XFactor, double YFactor)
{
    // Each edge is rounded by itself, so rectangles that share an edge still share it after
    // scaling, though a width can be off by one from the scaled width.
    Out.Left = roundHalfEven(R.Left * XFactor);
    Out.Right = roundHalfEven(R.Right * XFactor);
    Out.Top = roundHalfEven(R.Top * YFactor);
    Out.Bottom = roundHalfEven(R.Bottom * YFactor);
}

TDoubleRect MakeDoubleRect(double A, double B, double C, double D)
{
    return TDoubleRect{A, B, C, D};
}
