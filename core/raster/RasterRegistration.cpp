/*
 * Links image pixels, world coordinates and the screen. RegisterRasterPoints builds the four world
 * corners from control points, and RasterRotation reads the picture's angle back from them. The
 * rectangle functions move between the world, the unrotated frame and the screen, sharing the
 * corner order top-left, bottom-left, top-right, bottom-right. ImageZoomPercent yields a
 * percentage of the kind ChooseRasterLevel takes.
 */
#include "core/raster/RasterRegistration.h"

#include "core/geometry/MapRects.h"
#include "core/geometry/MathOp.h"
#include "engine/Map.h"

#include <algorithm>
#include <cmath>

namespace {

struct UV {
    double U = 0.0, V = 0.0;
};

// fmod keeps the sign, so -90 needs the added turn to become 270; 450 becomes 90.
double normalizeAngle(double A)
{
    A = std::fmod(A, 360.0);
    if (A < 0)
        A += 360.0;
    return A;
}

} // namespace

// The neighbouring pair furthest apart in columns gives the horizontal scale and the direction of
// the rows; the pair furthest apart in rows gives only the vertical scale. Corners is written only
// when 0 is returned.
int RegisterRasterPoints(const TRastrPoints& Points, int Width, int Height, TMapRect& Corners)
{
    if (Points.size() < 3)
        return 1;
    const double W = Width, H = Height;
    QList<UV> px;
    for (const mxRastrPoint& p : Points)
        px.append({double(p.PixelX), std::fabs(H - p.PixelY)}); // V grows upwards like world Y

    // Only neighbouring points in table order are paired.
    int hIndex = -1, vIndex = -1;
    double bestDu = 0, bestDv = 0;
    for (int i = 0; i + 1 < px.size(); ++i) {
        const double du = std::fabs(px[i + 1].U - px[i].U);
        const double dv = std::fabs(px[i + 1].V - px[i].V);
        // The strict comparison keeps the first of equal pairs and never picks a zero distance, so
        // the index stays -1 when all points share a column, and the divisions below have a
        // divisor above zero.
        if (du > bestDu) {
            bestDu = du;
            hIndex = i;
        }
        if (dv > bestDv) {
            bestDv = dv;
            vIndex = i;
        }
    }
    if (hIndex < 0)
        return 2;
    if (vIndex < 0)
        return 3;

    // Ha must be the left point, so that the vector from Ha to Hb points to the image's right.
    int ha = hIndex, hb = hIndex + 1;
    if (px[hb].U < px[ha].U)
        std::swap(ha, hb);
    int va = vIndex, vb = vIndex + 1;
    if (px[vb].V < px[va].V)
        std::swap(va, vb);

    UV Ha = px[ha], Hb = px[hb];
    double HaX = Points[ha].X, HaY = Points[ha].Y, HbX = Points[hb].X, HbY = Points[hb].Y;
    const double kx = PointDistance(HaX, HaY, HbX, HbY) / PointDistance(Ha.U, Ha.V, Hb.U, Hb.V);
    const double ky = PointDistance(Points[va].X, Points[va].Y, Points[vb].X, Points[vb].Y) /
                      PointDistance(px[va].U, px[va].V, px[vb].U, px[vb].V);

    if (Ha.V != Hb.V) {
        // Bring Hb onto Ha's row: the world direction Ha->Hb turned back by the pixel vector's angle
        // is the image's column axis.
        const double A = normalizeAngle(VectorAngle(Ha.U, Ha.V, Hb.U, Hb.V));
        double dx = HbX - HaX, dy = HbY - HaY;
        double rx = 0, ry = 0;
        RotatePoint(rx, ry, 0, 0, -A, dx, dy);
        const double len = std::hypot(rx, ry);
        const double d = std::fabs(Hb.U - Ha.U) * kx;
        // Only the direction of the turned vector is kept; its length becomes the column distance
        // times kx. For pixels (0,0) and (100,100) that is 100 * kx, not the diagonal.
        HbX = HaX + (len > 0 ? rx / len * d : 0);
        HbY = HaY + (len > 0 ? ry / len * d : 0);
        Hb.V = Ha.V;
    }
    const double len = std::hypot(HbX - HaX, HbY - HaY);
    // Written as !(len > 0) so that NaN is refused too. Two control points at the same world place
    // also end here.
    if (!(len > 0) || !std::isfinite(kx) || !std::isfinite(ky))
        return 2;
    const double uxX = (HbX - HaX) / len, uxY = (HbY - HaY) / len;
    const double uyX = -uxY, uyY = uxX; // ux turned 90 degrees counter-clockwise
    const double R = H - Ha.V;          // Ha's row counted from the top

    // o1 and o2 are the points where Ha's row meets the left and right image edges. With scales of
    // 2, H 300 and Ha at column 100, row 50, o1 lies 200 units left of Ha, the top edge 100 above
    // the row and the bottom edge 500 below.
    const double o1X = HaX - Ha.U * kx * uxX, o1Y = HaY - Ha.U * kx * uxY;
    const double o2X = HbX + (W - Hb.U) * kx * uxX, o2Y = HbY + (W - Hb.U) * kx * uxY;
    const double up = R * ky, down = (H - R) * ky;
    SetMapPoint(Corners.P[0], o1X + up * uyX, o1Y + up * uyY);
    SetMapPoint(Corners.P[1], o1X - down * uyX, o1Y - down * uyY);
    SetMapPoint(Corners.P[2], o2X + up * uyX, o2Y + up * uyY);
    SetMapPoint(Corners.P[3], o2X - down * uyX, o2Y - down * uyY);
    return 0;
}

double RasterRotation(const TMapRect& Corners)
{
    // The left edge of an upright picture points at 90 degrees, which gives 0.
    const double a = VectorAngle(Corners.P[1].X, Corners.P[1].Y, Corners.P[0].X, Corners.P[0].Y) - 90.0;
    return normalizeAngle(a);
}

void RotateMapRect(const TMapRect& Rect, const TMapPoint& Centre, bool Sign, TMapRect& Result, double Angle)
{
    // Working on a copy lets Rect and Result be the same object, as in Mode 1 of MapRectToScreen.
    TMapRect r = Rect;
    if (Angle != 0.0) {
        const double a = Sign ? Angle : -Angle;
        for (TMapPoint& p : r.P)
            RotatePoint(p.X, p.Y, Centre.X, Centre.Y, a, p.X, p.Y);
    }
    Result = r;
}

void NormalizeMapRect(const TMapRect& Rect, TMapRect& Result)
{
    double x1 = Rect.P[0].X, x2 = x1, y1 = Rect.P[0].Y, y2 = y1;
    for (const TMapPoint& p : Rect.P) {
        x1 = std::min(x1, p.X);
        x2 = std::max(x2, p.X);
        y1 = std::min(y1, p.Y);
        y2 = std::max(y2, p.Y);
    }
    MakeMapRect(Result, x1, y2, x2, y1);
}

void MapRectToScreen(const TMapRect& Rect, const TMapPoint& Centre, const engine::Map& Map, TMapRect& Result,
                     int Mode, double Angle)
{
    TMapRect r;
    if (Mode == 0) {
        RotateMapRect(Rect, Centre, true, r, Angle);
        for (TMapPoint& p : r.P) {
            double sx = 0, sy = 0;
            Map.ConvertCoordToScreen(p.X, p.Y, sx, sy);
            SetMapPoint(p, sx, sy);
        }
        // Screen rectangles: corner 1 is the upper left, the smallest Y.
        TMapRect n;
        NormalizeMapRect(r, n);
        // Screen Y grows downwards, so the smallest Y is passed as the top: a box from Y 40 to 90
        // gets 40 in corner 1.
        MakeMapRect(Result, n.P[0].X, n.P[1].Y, n.P[3].X, n.P[0].Y);
    } else if (Mode == 1) {
        for (int i = 0; i < 4; ++i) {
            double mx = 0, my = 0;
            // Conversion comes before the turn here, the reverse of Mode 0, because Centre is a
            // map point.
            Map.ConvertCoordToMap(Rect.P[i].X, Rect.P[i].Y, mx, my);
            SetMapPoint(r.P[i], mx, my);
        }
        RotateMapRect(r, Centre, false, r, Angle);
        NormalizeMapRect(r, Result);
    } else {
        Result = TMapRect{};
    }
}

double ImageZoomPercent(const engine::Map& Map, const TMapPoint& P1, const TMapPoint& P2, int Pixels)
{
    if (Pixels <= 0)
        return 0.0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Map.ConvertCoordToScreen(P1.X, P1.Y, x1, y1);
    Map.ConvertCoordToScreen(P2.X, P2.Y, x2, y2);
    // Only the X distance counts: 300 screen pixels for a picture 600 wide give 50.
    return std::fabs(x2 - x1) * 100.0 / Pixels;
}

int ChooseRasterLevel(double Percent, int LevelCount)
{
    if (LevelCount <= 1 || Percent >= 100.0)
        return 1;
    const double s = 100.0 / LevelCount;
    double lo = 0.0, hi = s / 2.0;
    int level = LevelCount;
    // With four levels s is 25 and the upper bounds are 12.5, 37.5, 62.5, 87.5 and 112.5, so 30
    // per cent gives level 3. The fifth interval would give level 0, which the clamp raises to 1.
    // A bound belongs to the interval below it.
    for (int i = 0; i <= LevelCount + 1; ++i, --level) {
        if (lo <= Percent && Percent <= hi)
            return std::clamp(level, 1, LevelCount);
        lo = hi;
        hi += s;
    }
    return Percent < 0 ? LevelCount : 1;
}

TMapPoint FramePointToPixel(const TMapRect& Frame, int Width, int Height, const TMapPoint& P)
{
    TMapPoint r;
    const double dx = Frame.P[2].X - Frame.P[0].X, dy = Frame.P[1].Y - Frame.P[0].Y;
    r.X = dx != 0 ? Width * (P.X - Frame.P[0].X) / dx : 0.0;
    // In map order dy is negative, and so is the point's offset from the top; the quotient
    // therefore grows downwards like rows. With top 100, bottom 0 and Height 50, Y 80 gives row
    // 10. Points outside the frame are not clamped.
    r.Y = dy != 0 ? Height * (P.Y - Frame.P[0].Y) / dy : 0.0;
    return r;
}
