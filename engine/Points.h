// An ordered list of map points, counted from 1: one part of a feature or a standalone list.
// Points are kept verbatim: never closed, deduplicated, reordered or snapped by the list itself.
#pragma once

#include "engine/geometry/GeometryData.h"
#include "engine/geometry/Point.h"
#include "engine/geometry/Rectangle.h"

namespace engine {

class Points {
public:
    Points() = default;
    explicit Points(const PointList& points) : points_(points) {}

    int Count() const { return static_cast<int>(points_.size()); }
    // Index 1..Count; throws MapEngineError outside.
    Point Item(int index) const;
    double X(int index) const { return Item(index).X; }
    double Y(int index) const { return Item(index).Y; }
    // Replaces point `index`.
    void Set(int index, const Point& p);
    void SetXY(int index, double x, double y) { Set(index, Point(x, y)); }

    // Appends a point; with `position` (1..Count+1) inserts it so that it becomes point `position`.
    void Add(const Point& p, int position = 0);
    void AddXY(double x, double y, int position = 0) { Add(Point(x, y), position); }
    // Inserts after point `after` (0 = at the front).
    void InsertAfter(int after, const Point& p);
    void Remove(int index);
    void RemoveAll() { points_.clear(); }

    // Extent of the points; throws MapEngineError for an empty list.
    Rectangle Bounds() const;

    const PointList& List() const { return points_; }
    PointList& List() { return points_; }

    Points Clone() const { return *this; }
    friend bool operator==(const Points&, const Points&) = default;

private:
    void check(int index) const;
    PointList points_;
};

} // namespace engine
