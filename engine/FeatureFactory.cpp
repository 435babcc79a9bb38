/*
 * Checks the arguments, fills in what the caller left out, and wraps the resulting geometry in an
 * unattached object. The geometry itself comes from Shapes or GeometryOps, which see plain numbers
 * only, so defaults, units and styles have to be settled here first. The results pass through
 * make, which ties them to the map but to no layer. Without a map, fixed fallbacks stand in for
 * its settings.
 */
#include "engine/FeatureFactory.h"

#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/geometry/Shapes.h"

#include <cmath>

namespace engine {

Style FeatureFactory::styleOr(const std::optional<Style>& s) const
{
    if (s)
        return *s;
    return map_ ? map_->DefaultStyle() : Style();
}

// Zero and negative values both mean "not given".
int FeatureFactory::resolutionOr(int r) const
{
    if (r > 0)
        return r;
    return map_ ? map_->DefaultConversionResolution() : 32;
}

// Turns a distance into the units of the map's numeric coordinates, which are the numbers Shapes
// and GeometryOps work in. Example in degrees: 1000 metres at latitude 60 gives perDegree =
// 111319.49 * 0.5 = 55659.75, so the result is about 0.018 degrees.
double FeatureFactory::toCoordUnits(double distance, std::optional<int> unit, const Point& at) const
{
    const int from = unit.value_or(map_ ? map_->MapUnit() : unit::Meter);
    CheckDistanceUnit(from);
    const CoordSys cs = map_ ? map_->NumericCoordSys() : CoordSys();
    if (!cs.IsEarth())
        return ConvertDistance(from, cs.Units(), distance);
    if (cs.Type() == 1) {
        // Degrees: metres along the parallel at the point (a spherical approximation).
        const double metres = ConvertDistance(from, unit::Meter, distance);
        // The cosine shrinks to nearly zero at the poles; the lower limit keeps the division below
        // from giving a huge or infinite result.
        const double perDegree = 111319.49079327357 * std::max(1e-6, std::cos(at.Y * M_PI / 180.0));
        return metres / perDegree;
    }
    return ConvertDistance(from, cs.Units(), distance);
}

// Setting the map matters for later measuring: with no layer, the object takes its coordinate
// system from the map, the same numeric system toCoordUnits converts into.
Feature FeatureFactory::make(const GeometryData& g, const Style& s) const
{
    Feature f(g, s);
    f.SetMap(map_);
    return f;
}

Feature FeatureFactory::CreateSymbol(const Point& p, const std::optional<Style>& style) const
{
    return make(Shapes::CreateSymbol(p), styleOr(style));
}

Feature FeatureFactory::CreateLine(const Points& points, const std::optional<Style>& style) const
{
    if (points.Count() == 0)
        throw MapEngineError(QStringLiteral("Нельзя создать линию без точек"));
    return make(Shapes::CreateLine(points.List()), styleOr(style));
}

Feature FeatureFactory::CreateLine(const Parts& parts, const std::optional<Style>& style) const
{
    // Counts points and not parts, so a list made up only of empty parts is refused too.
    if (parts.PointCount() == 0)
        throw MapEngineError(QStringLiteral("Нельзя создать линию без точек"));
    GeometryData g;
    g.Type = FeatureType::Polyline;
    g.Parts = parts.ToList();
    return make(g, styleOr(style));
}

Feature FeatureFactory::CreateRegion(const Points& points, const std::optional<Style>& style) const
{
    if (points.Count() == 0)
        throw MapEngineError(QStringLiteral("Нельзя создать область без точек"));
    return make(Shapes::CreateRegion(points.List()), styleOr(style));
}

Feature FeatureFactory::CreateRegion(const Parts& parts, const std::optional<Style>& style) const
{
    if (parts.PointCount() == 0)
        throw MapEngineError(QStringLiteral("Нельзя создать область без точек"));
    return make(Shapes::CreateRegion(parts.ToList()), styleOr(style));
}

Feature FeatureFactory::CreateText(const Point& p, const QString& text, int position,
                                   const std::optional<Style>& style) const
{
    const Style s = styleOr(style);
    // The accepted range matches the position codes that GeometryBounds places the text box by.
    if (position < 0 || position > 8)
        throw MapEngineError(QStringLiteral("Неверное положение текста: %1").arg(position));
    double height = 0.0;
    if (map_) {
        // The view width in the numeric system's units, so that the height is in those units too.
        const double zoom = map_->NumericUnitsPerPixel() * map_->Width();
        height = TextHeightOnMap(s.TextFontSize(), zoom, map_->PaperWidth(), map_->PaperUnit());
    } else {
        // Without a map a fixed view stands in: 1000 units across a width of 300 / 96 * 2.54 =
        // 7.9375 centimetres.
        height = TextHeightOnMap(s.TextFontSize(), 1000.0, 300.0 / 96.0 * 2.54, unit::Centimeter);
    }
    // The rotation goes into the geometry as well as the style, because a text object's own angle
    // is what Feature::Style reports.
    return make(Shapes::CreateText(p, text, position, height, s.TextRotation()), s);
}

Feature FeatureFactory::CreateArc(const Point& p1, const Point& p2, double angle, double /*distance*/,
                                  int resolution, const std::optional<Style>& style) const
{
    return make(Shapes::CreateArc(p1, p2, angle, resolutionOr(resolution)), styleOr(style));
}

Feature FeatureFactory::CreateCircularRegion(int /*type*/, const Point& centre, double radius,
                                             std::optional<int> unit, int resolution,
                                             const std::optional<Style>& style) const
{
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero and negative radii; isfinite then catches infinity.
    if (!(radius > 0) || !std::isfinite(radius))
        throw MapEngineError(QStringLiteral("Радиус круга должен быть больше нуля"));
    return make(
        Shapes::CreateCircularRegion(centre, toCoordUnits(radius, unit, centre), resolutionOr(resolution)),
        styleOr(style));
}

Feature FeatureFactory::CreateEllipticalRegion(const Rectangle& rect, double angle, int resolution,
                                               const std::optional<Style>& style) const
{
    // The rectangle is taken to be in coordinate units already; unlike the circle's radius, it
    // goes through no conversion.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        throw MapEngineError(QStringLiteral("Прямоугольник эллипса имеет нулевой размер"));
    return make(Shapes::CreateEllipticalRegion(rect, angle, resolutionOr(resolution)), styleOr(style));
}

Feature FeatureFactory::BufferFeatures(const Features& features, double distance, std::optional<int> unit,
                                       int resolution) const
{
    if (features.Count() == 0)
        throw MapEngineError(QStringLiteral("Нет объектов для построения буфера"));
    QList<GeometryData> gs;
    for (const Feature& f : features)
        gs.append(f.Geometry());
    // One distance serves all the objects, converted at the centre of the first, which matters in
    // degrees, where the result depends on latitude. Center throws for lines and regions without
    // coordinates, so an empty first object falls back to a default point.
    const Point at = features.Item(1).Geometry().IsEmpty() ? Point() : features.Item(1).Center();
    return make(GeometryOps::BufferFeatures(gs, toCoordUnits(distance, unit, at), resolutionOr(resolution)),
                features.Item(1).Style());
}

Feature FeatureFactory::CombineFeatures(const Feature& a, const Feature& b) const
{
    // Only bare numbers are passed on here and in the operations below, with no conversion, so
    // both objects must be in the same coordinate system. The result takes the first object's
    // style.
    return make(GeometryOps::CombineFeatures(a.Geometry(), b.Geometry()), a.Style());
}

Feature FeatureFactory::EraseFeature(const Feature& target, const Feature& eraser) const
{
    return make(GeometryOps::EraseFeature(target.Geometry(), eraser.Geometry()), target.Style());
}

Feature FeatureFactory::IntersectFeatures(const Feature& a, const Feature& b) const
{
    return make(GeometryOps::IntersectFeatures(a.Geometry(), b.Geometry()), a.Style());
}

bool FeatureFactory::IntersectionTest(const Feature& a, const Feature& b, int flag) const
{
    return GeometryOps::IntersectionTest(a.Geometry(), b.Geometry(), flag);
}

Points FeatureFactory::IntersectionPoints(const Feature& a, const Feature& b, int /*flag*/) const
{
    return Points(GeometryOps::IntersectionPoints(a.Geometry(), b.Geometry()));
}

} // namespace engine
