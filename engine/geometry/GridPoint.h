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
