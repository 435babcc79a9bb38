/*
 * Maps points through six coefficients and back; Inverse removes the offsets, then divides by the
 * determinant.
 */
#include "engine/coords/AffineTransform.h"

#include "engine/MapEngineError.h"

#include <cmath>

namespace engine {

void AffineTransform::Set(int units, double a, double b, double c, double d, double e, double f)
{
    units_ = units;
    a_ = a;
    b_ = b;
    c_ = c;
    d_ = d;
    e_ = e;
    f_ = f;
}

Point AffineTransform::Apply(const Point& p) const
{
    return {a_ * p.X + b_ * p.Y + c_, d_ * p.X + e_ * p.Y + f_};
}

Point AffineTransform::Inverse(const Point& p) const
{
    // With a = 2, c = 10, e = 4 and the rest 0, det is 8 and (14, 8) returns to (2, 2).
    const double det = a_ * e_ - b_ * d_;
    if (det == 0.0 || !std::isfinite(det))
        throw MapEngineError(QStringLiteral("Аффинное преобразование необратимо"));
    const double x = p.X - c_;
    const double y = p.Y - f_;
    return {(e_ * x - b_ * y) / det, (a_ * y - d_ * x) / det};
}

} // namespace engine
