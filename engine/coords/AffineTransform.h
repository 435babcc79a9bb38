// The affine transformation a coordinate system may carry (MapInfo "Affine Units u, A..F"):
// x' = A·x + B·y + C, y' = D·x + E·y + F, with the unit of the transformed values.
#pragma once

#include "engine/geometry/Point.h"

namespace engine {

class AffineTransform {
public:
    AffineTransform() = default;
    AffineTransform(int units, double a, double b, double c, double d, double e, double f)
    {
        Set(units, a, b, c, d, e, f);
    }
    void Set(int units, double a, double b, double c, double d, double e, double f);

    int Units() const { return units_; }
    double A() const { return a_; }
    double B() const { return b_; }
    double C() const { return c_; }
    double D() const { return d_; }
    double E() const { return e_; }
    double F() const { return f_; }

    Point Apply(const Point& p) const;
    // Throws MapEngineError when the transformation cannot be inverted.
    Point Inverse(const Point& p) const;

    friend bool operator==(const AffineTransform& a, const AffineTransform& b) = default;

private:
    int units_ = 7;
    double a_ = 1, b_ = 0, c_ = 0, d_ = 0, e_ = 1, f_ = 0;
};

} // namespace engine
