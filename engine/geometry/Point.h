// A point of the map engine in the numeric coordinate system of its map.
#pragma once

namespace engine {

struct Point {
    double X = 0.0;
    double Y = 0.0;

    Point() = default;
    Point(double x, double y) : X(x), Y(y) {}
    void Set(double x, double y)
    {
        X = x;
        Y = y;
    }
    friend bool operator==(const Point& a, const Point& b) { return a.X == b.X && a.Y == b.Y; }
};

} // namespace engine
