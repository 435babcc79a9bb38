/*
 * Derives candidate points from a ring's bounding box and sorts a region's rings into outer ones
 * and holes. The grid is not clipped here: points of the box that lie outside the ring are
 * returned too. The functions share no state, and rings and parts are indexed from 1.
 */
#include "documents/TopoFillGrid.h"

#include "engine/Feature.h"
#include "engine/Parts.h"

#include <algorithm>
#include <cmath>

namespace {

// Even-odd test of a point against one ring (the closing edge implied).
bool insideRing(const engine::Points& Ring, const engine::Point& P)
{
    bool inside = false;
    const int n = Ring.Count();
    for (int i = 1, j = n; i <= n; j = i++) {
        const engine::Point a = Ring.Item(i), b = Ring.Item(j);
        // Comparing both ends with ">" counts a vertex on the ray's height for one side only and
        // skips horizontal edges, so the division never meets equal Y values.
        if ((a.Y > P.Y) != (b.Y > P.Y) && P.X < (b.X - a.X) * (P.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

} // namespace

QList<engine::Point> TopoFillGrid(const engine::Points& Ring, double Gx, double Gy, bool Staggered)
{
    QList<engine::Point> points;
    // The negated comparisons also turn away a NaN step.
    if (Ring.Count() == 0 || !(Gx > 0) || !(Gy > 0))
        return points;
    double xMin = Ring.X(1), xMax = xMin, yMin = Ring.Y(1), yMax = yMin;
    for (int i = 2; i <= Ring.Count(); ++i) {
        xMin = std::min(xMin, Ring.X(i));
        xMax = std::max(xMax, Ring.X(i));
        yMin = std::min(yMin, Ring.Y(i));
        yMax = std::max(yMax, Ring.Y(i));
    }
    // A box 10 wide with step 3 gives 3 columns, at 3, 6 and 9 from its left edge.
    const auto rows = static_cast<qint64>(std::floor((yMax - yMin) / Gy));
    const auto columns = static_cast<qint64>(std::floor((xMax - xMin) / Gx));
    for (qint64 r = 1; r <= rows; ++r)
        for (qint64 c = 1; c <= columns; ++c) {
            if (Staggered && (r % 2) != (c % 2))
                continue;
            points.append(engine::Point(xMin + double(c) * Gx, yMin + double(r) * Gy));
        }
    return points;
}

QList<int> OuterRings(const engine::Feature& Region)
{
    QList<int> outer;
    const engine::Parts& parts = Region.Parts();
    for (int i = 1; i <= parts.Count(); ++i) {
        const engine::Points& ring = parts.Item(i);
        if (ring.Count() == 0)
            continue;
        int around = 0;
        // An island within a hole has two rings around it, so it counts as outer.
        for (int j = 1; j <= parts.Count(); ++j)
            if (j != i && parts.Item(j).Count() > 2 && insideRing(parts.Item(j), ring.Item(1)))
                ++around;
        if (around % 2 == 0)
            outer << i;
    }
    return outer;
}
