/*
 * Builds GeometryData objects from points and sizes. The symbol, line and region builders store
 * their points as given, without checking their number, closure or finiteness. Text, arcs, circles
 * and ellipses check their arguments first and throw MapEngineError. Curves become straight
 * segments, with resolution as the number for a full turn; an arc is finished by CreateLine, a
 * circle or an ellipse by CreateRegion.
 */
#include "engine/geometry/Shapes.h"

#include "engine/MapEngineError.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {
void checkResolution(int resolution)
{
    if (resolution < 3)
        throw MapEngineError(
            QStringLiteral("Число сегментов окружности должно быть не меньше 3 (задано %1)").arg(resolution));
}

bool finite(const Point& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}
} // namespace

GeometryData Shapes::CreateSymbol(const Point& p)
{
    GeometryData g;
    g.Type = FeatureType::Symbol;
    g.Anchor = p;
    return g;
}

GeometryData Shapes::CreateLine(const PointList& points)
{
    GeometryData g;
    g.Type = FeatureType::Polyline;
    g.Parts.append(points);
    return g;
}

GeometryData Shapes::CreateRegion(const PointList& points)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts.append(points);
    return g;
}

GeometryData Shapes::CreateRegion(const QList<PointList>& rings)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts = rings;
    return g;
}

GeometryData Shapes::CreateText(const Point& anchor, const QString& text, int position, double height,
                                double angle)
{
    // Written as a negation so that a NaN height is refused too.
    if (!(height > 0) || !std::isfinite(height))
        throw MapEngineError(QStringLiteral("Недопустимая высота текста: %1").arg(height));
    if (position < 0 || position > 8)
        throw MapEngineError(QStringLiteral("Недопустимое положение текста: %1").arg(position));
    GeometryData g;
    g.Type = FeatureType::Text;
    g.Anchor = anchor;
    g.Caption = text;
    g.TextHeight = height;
    g.TextAngle = angle;
    g.TextPosition = position;
    return g;
}

GeometryData Shapes::CreateArc(const Point& p1, const Point& p2, double angle, int resolution)
{
    checkResolution(resolution);
    if (!finite(p1) || !finite(p2) || p1 == p2)
        throw MapEngineError(QStringLiteral("Дугу нельзя построить по совпадающим точкам"));
    // At 0 or a full turn the tangent below would be zero or nearly so, and two distinct ends
    // would fix no centre.
    if (!std::isfinite(angle) || angle == 0.0 || std::abs(angle) >= 360.0)
        throw MapEngineError(QStringLiteral("Недопустимый угол дуги: %1").arg(angle));
    const double theta = angle * std::numbers::pi / 180.0;
    const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    const double chord = std::hypot(dx, dy);
    // The centre lies on the perpendicular bisector; a positive sweep runs counter-clockwise.
    const double d = chord / (2.0 * std::tan(theta / 2.0));
    // For (1, 0) to (0, 1) at 90 degrees, chord is √2 and d is √2 / 2, so the centre comes out at
    // (0, 0). A negative angle, or one beyond 180, changes the sign of d and puts the centre
    // across the chord; at -90 it is (1, 1).
    const double cx = (p1.X + p2.X) / 2.0 - dy / chord * d;
    const double cy = (p1.Y + p2.Y) / 2.0 + dx / chord * d;
    const double r = std::hypot(p1.X - cx, p1.Y - cy);
    const double a0 = std::atan2(p1.Y - cy, p1.X - cx);
    // The arc gets its share of the full circle's segments, rounded up: resolution 36 and 95
    // degrees give 9.5, so 10. A tiny angle still gets one.
    const int n = std::max(1, static_cast<int>(std::ceil(resolution * std::abs(angle) / 360.0)));
    PointList pts;
    pts.append(p1);
    for (int i = 1; i < n; ++i) {
        const double a = a0 + theta * i / n;
        pts.append(Point(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    // Both ends are the caller's own points rather than computed ones, so the arc joins its
    // neighbours without a rounding gap.
    pts.append(p2);
    return CreateLine(pts);
}

GeometryData Shapes::CreateCircularRegion(const Point& centre, double radius, int resolution)
{
    checkResolution(resolution);
    if (!(radius > 0) || !std::isfinite(radius) || !finite(centre))
        throw MapEngineError(QStringLiteral("Недопустимый радиус окружности: %1").arg(radius));
    PointList pts;
    pts.reserve(resolution + 1);
    for (int i = 0; i < resolution; ++i) {
        const double a = 2.0 * std::numbers::pi * i / resolution;
        pts.append(Point(centre.X + radius * std::cos(a), centre.Y + radius * std::sin(a)));
    }
    // Copying the first point closes the ring exactly; the sine of a computed full turn need not
    // be exactly 0.
    pts.append(pts.first());
    return CreateRegion(pts);
}

GeometryData Shapes::CreateEllipticalRegion(const Rectangle& rect, double angle, int resolution)
{
    checkResolution(resolution);
    if (!(rect.Width() > 0) || !(rect.Height() > 0) || !std::isfinite(rect.Width()) ||
        !std::isfinite(rect.Height()) || !std::isfinite(angle))
        throw MapEngineError(QStringLiteral("Эллипс нельзя построить по пустому прямоугольнику"));
    const Point c = rect.Center();
    const double a = rect.Width() / 2.0, b = rect.Height() / 2.0;
    const double rot = angle * std::numbers::pi / 180.0;
    const double cr = std::cos(rot), sr = std::sin(rot);
    PointList pts;
    pts.reserve(resolution + 1);
    for (int i = 0; i < resolution; ++i) {
        const double t = 2.0 * std::numbers::pi * i / resolution;
        const double x = a * std::cos(t), y = b * std::sin(t);
        // The offset is taken along the ellipse's own axes and then turned counter-clockwise about
        // the centre, so rect describes the ellipse before rotation. With half-axes 2 and 1 and 90
        // degrees, the first offset (2, 0) becomes (0, 2), up to rounding.
        pts.append(Point(c.X + x * cr - y * sr, c.Y + x * sr + y * cr));
    }
    pts.append(pts.first());
    return CreateRegion(pts);
}

} // namespace engine
