// An axis-parallel rectangle of the map engine (bounds, views, search windows).
#pragma once

#include "engine/geometry/Point.h"

#include <algorithm>

namespace engine {

// Holds bounds as a least and a greatest corner and answers size, containment, overlap and union
// questions by comparing those four numbers. The four-number constructor goes through Set, which
// sorts the corners; the queries rely on that order, and writing the fields directly does not
// restore it.
struct Rectangle {
    double XMin = 0.0;
    double YMin = 0.0;
    double XMax = 0.0;
    double YMax = 0.0;

    // This is the point (0, 0), not an empty rectangle: united with (5, 5, 6, 6) it gives (0, 0,
    // 6, 6).
    Rectangle() = default;
    // Corners in any order; the rectangle is normalised.
    Rectangle(double x1, double y1, double x2, double y2) { Set(x1, y1, x2, y2); }

    void Set(double x1, double y1, double x2, double y2)
    {
        XMin = std::min(x1, x2);
        XMax = std::max(x1, x2);
        YMin = std::min(y1, y2);
        YMax = std::max(y1, y2);
    }
    double Width() const { return XMax - XMin; }
    double Height() const { return YMax - YMin; }
    Point Center() const { return {(XMin + XMax) / 2.0, (YMin + YMax) / 2.0}; }
    bool Contains(const Point& p) const { return p.X >= XMin && p.X <= XMax && p.Y >= YMin && p.Y <= YMax; }
    bool Intersects(const Rectangle& r) const
    {
        // Edges count: (0, 0, 1, 1) and (1, 0, 2, 1) intersect.
        return r.XMin <= XMax && r.XMax >= XMin && r.YMin <= YMax && r.YMax >= YMin;
    }
    // Smallest rectangle holding both.
    Rectangle United(const Rectangle& r) const
    {
        Rectangle u;
        u.XMin = std::min(XMin, r.XMin);
        u.YMin = std::min(YMin, r.YMin);
        u.XMax = std::max(XMax, r.XMax);
        u.YMax = std::max(YMax, r.YMax);
        return u;
    }
    friend bool operator==(const Rectangle& a, const Rectangle& b)
    {
        return a.XMin == b.XMin && a.YMin == b.YMin && a.XMax == b.XMax && a.YMax == b.YMax;
    }
};

} // namespace engine
