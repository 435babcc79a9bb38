// Coordinates on a MapInfo table's integer grid. A .map file keeps every coordinate as a 32-bit
// integer n = round(x * XScale + XDispl) (the same for y), the scale and displacement fixed by the
// table's bounds; GDAL reads n back as (n - XDispl) / XScale rounded to the decimal places the
// scale carries (Precision = 10 ^ round(log10 XScale) steps a unit). Every number read from such
// a table is one integer's reading, so a loaded table can keep the integer (half the memory of
// the double) and read it back to the very same double when asked.
#pragma once

#include "engine/geometry/Point.h"

#include <QtGlobal>
#include <cmath>
#include <cstddef>

namespace engine {

// How a row keeps its corners on the grid: two words a corner (x, y as 32-bit integers), or, when
// the row spans at most 65535 steps each way, one word a corner: its steps from the row's least x
// and y (Base) in the low and high 16 bits, as MapInfo itself keeps small objects.
struct GridPoint {
    qint32 X = 0;
    qint32 Y = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

class CoordGrid {
public:
    CoordGrid() = default;
    CoordGrid(double xScale, double yScale, double xDispl, double yDispl)
        : XScale(xScale), YScale(yScale), XDispl(xDispl), YDispl(yDispl),
          XPrecision(std::pow(10.0, std::round(std::log10(xScale)))),
          YPrecision(std::pow(10.0, std::round(std::log10(yScale)))),
          XWhole(XPrecision == XScale && XDispl == std::floor(XDispl) && std::abs(XDispl) < 1e15),
          YWhole(YPrecision == YScale && YDispl == std::floor(YDispl) && std::abs(YDispl) < 1e15)
    {
    }

    double XScale = 0, YScale = 0, XDispl = 0, YDispl = 0;
    double XPrecision = 1, YPrecision = 1;
    // A grid of a power of ten steps a unit and a whole displacement (the usual one: the program's
    // own tables) reads an integer back as (n - XDispl) / XScale as it stands: rounding that to
    // XScale steps gives the same number.
    bool XWhole = false, YWhole = false;

    // Halves away from zero, as std::round, without a library call (the drawing reads millions).
    static double RoundHalfAway(double v)
    {
        if (!(std::abs(v) < 9.0e15))
            return v; // whole already (or not a number)
        const double t = double(qint64(v));
        const double rest = v - t; // exact
        return rest >= 0.5 ? t + 1.0 : (rest <= -0.5 ? t - 1.0 : t);
    }
    // Corners kept as words read to within a few units of the last place: for drawing, where a
    // multiplication a number is all the time it may take (on the usual grids; exact, as Read, on
    // the others).
    void ReadNear(const quint32* words, size_t count, bool compact, GridPoint base, Point* out) const
    {
        if (!(XWhole && YWhole)) {
            Read(words, count, compact, base, out);
            return;
        }
        const double sx = 1.0 / XScale, sy = 1.0 / YScale;
        if (compact) {
            const double x0 = double(base.X) - XDispl, y0 = double(base.Y) - YDispl;
            for (size_t i = 0; i < count; ++i)
                out[i] = Point((x0 + double(qint32(words[i] & 0xFFFF))) * sx,
                               (y0 + double(qint32(words[i] >> 16))) * sy);
        } else {
            for (size_t i = 0; i < count; ++i)
                out[i] = Point((double(qint32(words[2 * i])) - XDispl) * sx,
                               (double(qint32(words[2 * i + 1])) - YDispl) * sy);
        }
    }
    // The number a stored integer reads back as.
    double X(qint32 n) const
    {
        const double q = (double(n) - XDispl) / XScale;
        return XWhole ? q : RoundHalfAway(q * XPrecision) / XPrecision;
    }
    double Y(qint32 n) const
    {
        const double q = (double(n) - YDispl) / YScale;
        return YWhole ? q : RoundHalfAway(q * YPrecision) / YPrecision;
    }
    Point ToPoint(GridPoint p) const { return Point(X(p.X), Y(p.Y)); }

    // Corners kept as words (see GridWords) read into `out`.
    void Read(const quint32* words, size_t count, bool compact, GridPoint base, Point* out) const
    {
        if (XWhole && YWhole) {
            // One division a number, two at a time where the compiler can.
            const double x0 = compact ? double(base.X) - XDispl : -XDispl;
            const double y0 = compact ? double(base.Y) - YDispl : -YDispl;
            if (compact) {
                for (size_t i = 0; i < count; ++i)
                    out[i] = Point((x0 + double(words[i] & 0xFFFF)) / XScale,
                                   (y0 + double(words[i] >> 16)) / YScale);
            } else {
                for (size_t i = 0; i < count; ++i)
                    out[i] = Point((x0 + double(qint32(words[2 * i]))) / XScale,
                                   (y0 + double(qint32(words[2 * i + 1]))) / YScale);
            }
            return;
        }
        if (compact) {
            for (size_t i = 0; i < count; ++i)
                out[i] = Point(X(base.X + qint32(words[i] & 0xFFFF)), Y(base.Y + qint32(words[i] >> 16)));
        } else {
            for (size_t i = 0; i < count; ++i)
                out[i] = Point(X(qint32(words[2 * i])), Y(qint32(words[2 * i + 1])));
        }
    }

    // The integer GDAL's writer stores a number as; false outside the grid (it would clamp it).
    bool StoredX(double v, qint32& n) const { return stored(v, XScale, XDispl, n); }
    bool StoredY(double v, qint32& n) const { return stored(v, YScale, YDispl, n); }
    // The grid point that reads back as exactly p; false when there is none (p off the grid, or
    // not a number the table could give).
    bool Encode(const Point& p, GridPoint& out) const
    {
        const double x = p.X * XScale + XDispl, y = p.Y * YScale + YDispl;
        if (!(x > -2147483648.0 && x < 2147483647.0 && y > -2147483648.0 && y < 2147483647.0))
            return false;
        out.X = qint32(RoundHalfAway(x));
        out.Y = qint32(RoundHalfAway(y));
        return X(out.X) == p.X && Y(out.Y) == p.Y;
    }
    // Encode for a run of corners; false when one is off the grid (then `out` means nothing).
    // Without a branch a corner on the usual grids (see XWhole): it takes most of a table's load.
    bool EncodeRun(const Point* p, size_t count, GridPoint* out) const
    {
        if (!(XWhole && YWhole)) {
            for (size_t i = 0; i < count; ++i)
                if (!Encode(p[i], out[i]))
                    return false;
            return true;
        }
        bool all = true;
        for (size_t i = 0; i < count; ++i) {
            const double px = p[i].X, py = p[i].Y;
            double x = px * XScale + XDispl, y = py * YScale + YDispl;
            const bool in = (x > -2147483648.0) & (x < 2147483647.0) & (y > -2147483648.0) & (y < 2147483647.0);
            x = in ? x : 0.0;
            y = in ? y : 0.0;
            // Halves away from zero; a corner near a half is off the grid, as the check shows.
            const qint32 nx = qint32(x + std::copysign(0.5, x)), ny = qint32(y + std::copysign(0.5, y));
            out[i] = GridPoint{nx, ny};
            all &= in & ((double(nx) - XDispl) / XScale == px) & ((double(ny) - YDispl) / YScale == py);
        }
        return all;
    }
    // A point as it reads back once stored; false outside the grid.
    bool Settle(Point& p) const
    {
        GridPoint n;
        if (!StoredX(p.X, n.X) || !StoredY(p.Y, n.Y))
            return false;
        p = ToPoint(n);
        return true;
    }
    bool SettleX(double& v) const
    {
        qint32 n = 0;
        if (!StoredX(v, n))
            return false;
        v = X(n);
        return true;
    }
    bool SettleY(double& v) const
    {
        qint32 n = 0;
        if (!StoredY(v, n))
            return false;
        v = Y(n);
        return true;
    }

private:
    static bool stored(double v, double scale, double displ, qint32& n)
    {
        const double at = v * scale + displ;
        if (!(at >= -1e9 && at <= 1e9))
            return false;
        n = at < 0 ? qint32(at - 0.5) : qint32(at + 0.5); // as the writer rounds
        return true;
    }
};

} // namespace engine
