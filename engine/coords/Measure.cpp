/*
 * Measures areas and lengths of geometries, planar in plan systems and geodesic in earth systems.
 * The public methods gather the rings or parts they need; all the length measures then meet in
 * lengthOf, while Area works through its polygons itself. In an earth system both create an
 * EarthFrame, which turns coordinates into longitude and latitude and measures in metres on the
 * ellipsoid. Conversion to the requested unit is the last step. The PROJ transformation behind a
 * frame is cached per thread.
 */
#include "engine/coords/Measure.h"

#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/geometry/GeometryOps.h"

#include <geodesic.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

namespace {

// Planar length of a list of points as stored.
double planarLength(const PointList& pts)
{
    double sum = 0;
    for (int i = 1; i < pts.size(); ++i)
        sum += std::hypot(pts[i].X - pts[i - 1].X, pts[i].Y - pts[i - 1].Y);
    return sum;
}

// Longitude and latitude on the system's ellipsoid, for geodesic measures.
class EarthFrame {
public:
    explicit EarthFrame(const CoordSys& cs)
    {
        // The negated comparison also refuses a NaN axis.
        double a = 0, invf = 0;
        if (!cs.Ellipsoid(a, invf) || !(a > 0))
            throw MapEngineError(QStringLiteral("Не удалось определить эллипсоид системы координат"));
        // geod_init wants the flattening, not its inverse: 298.257 becomes about 0.00335. An
        // inverse of 0 stands for a sphere, with flattening 0.
        geod_init(&geod_, a, invf > 0 ? 1.0 / invf : 0.0);
        // Projection type 1 without an affine step already holds longitude and latitude, so
        // transform_ stays null and toGeographic leaves the points alone.
        if (cs.Type() != 1 || cs.HasAffine())
            transform_ = transformFor(cs);
    }

    // Points as (lon, lat) in degrees.
    void toGeographic(PointList& pts) const
    {
        if (!transform_ || pts.isEmpty())
            return;
        std::vector<double> x(pts.size()), y(pts.size());
        for (int i = 0; i < pts.size(); ++i) {
            x[i] = pts[i].X;
            y[i] = pts[i].Y;
        }
        // Each point has its own flag. One failed point stops the whole measure, rather than
        // giving a length or area with that point distorted.
        std::vector<int> ok(pts.size(), 0);
        if (!transform_->Transform(pts.size(), x.data(), y.data(), nullptr, ok.data()))
            throw MapEngineError(QStringLiteral("Не удалось пересчитать координаты для измерения"));
        for (int i = 0; i < pts.size(); ++i) {
            if (!ok[i])
                throw MapEngineError(QStringLiteral("Не удалось пересчитать координаты для измерения"));
            pts[i] = Point(x[i], y[i]);
        }
    }

    double length(PointList pts) const
    {
        // The list was taken by value, so the conversion in place does not touch the caller's
        // geometry.
        toGeographic(pts);
        double sum = 0;
        for (int i = 1; i < pts.size(); ++i) {
            double s12 = 0;
            // The geodesic routines take latitude before longitude, hence Y before X. The distance
            // is in metres because the semi-major axis is.
            geod_inverse(&geod_, pts[i - 1].Y, pts[i - 1].X, pts[i].Y, pts[i].X, &s12, nullptr, nullptr);
            sum += s12;
        }
        return sum;
    }

    // Area of a closed ring in square metres (without sign).
    double ringArea(PointList pts) const
    {
        toGeographic(pts);
        // geod_polygonarea closes the ring itself, so a repeated first point is dropped. It also
        // keeps the size test honest: A, B, A counts as two points and has area 0.
        if (pts.size() > 1 && pts.first() == pts.last())
            pts.removeLast();
        if (pts.size() < 3)
            return 0;
        std::vector<double> lats(pts.size()), lons(pts.size());
        for (int i = 0; i < pts.size(); ++i) {
            lons[i] = pts[i].X;
            lats[i] = pts[i].Y;
        }
        double area = 0;
        // The result is signed by the ring's direction; abs makes it independent of how the ring
        // was stored.
        geod_polygonarea(&geod_, lats.data(), lons.data(), static_cast<int>(pts.size()), &area, nullptr);
        return std::abs(area);
    }

private:
    geod_geodesic geod_{};
    // Not owned: it points into this thread's cache. Building a frame for a different system on
    // the same thread destroys it, so a frame must not be used after that or handed to another
    // thread.
    OGRCoordinateTransformation* transform_ = nullptr;

    // Building a PROJ transformation costs far more than a measure: the last one is kept per
    // thread for as long as the same system is asked for.
    static OGRCoordinateTransformation* transformFor(const CoordSys& cs)
    {
        struct Cached {
            std::optional<CoordSys> System;
            std::unique_ptr<OGRCoordinateTransformation> Transform;
        };
        // One entry per thread needs no lock, but a caller alternating between two systems
        // rebuilds the transformation each time.
        thread_local Cached cache;
        if (cache.System && *cache.System == cs && cache.Transform)
            return cache.Transform.get();
        std::unique_ptr<OGRSpatialReference> srs = cs.ToSpatialReference();
        if (!srs)
            throw MapEngineError(QStringLiteral("Не удалось построить систему координат для измерения"));
        srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        // The geographic system is taken from the source itself, so the datum stays the same and
        // the result lies on the ellipsoid given to geod_init.
        std::unique_ptr<OGRSpatialReference> geo(srs->CloneGeogCS());
        if (!geo)
            throw MapEngineError(QStringLiteral("Не удалось построить систему координат для измерения"));
        geo->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        std::unique_ptr<OGRCoordinateTransformation> t(
            OGRCreateCoordinateTransformation(srs.get(), geo.get()));
        if (!t)
            throw MapEngineError(
                QStringLiteral("Не удалось построить преобразование координат для измерения"));
        // The entry is replaced only after every step has succeeded; a throw above leaves the
        // former one usable.
        cache.System = cs;
        cache.Transform = std::move(t);
        return cache.Transform.get();
    }
};

void collectRings(const GeometryData& g, QList<PointList>& out)
{
    // Polylines add nothing, even inside a collection, which is searched to any depth.
    if (g.Type == FeatureType::Region)
        for (const PointList& p : g.Parts)
            out.append(p);
    else if (g.Type == FeatureType::Collection)
        for (const GeometryData& m : g.Members)
            collectRings(m, out);
}

void collectParts(const GeometryData& g, QList<PointList>& out)
{
    if (g.Type == FeatureType::Region || g.Type == FeatureType::Polyline)
        for (const PointList& p : g.Parts)
            out.append(p);
    else if (g.Type == FeatureType::Collection)
        for (const GeometryData& m : g.Members)
            collectParts(m, out);
}

double metresToUnit(double metres, int unit)
{
    return metres / UnitToMeters(unit);
}

double lengthOf(const QList<PointList>& parts, const CoordSys& cs, int unit)
{
    // Checked before the empty case, so a wrong unit throws even when there is nothing to measure.
    if (!IsDistanceUnit(unit))
        throw MapEngineError(QStringLiteral("Неизвестная единица длины: %1").arg(unit));
    if (parts.isEmpty())
        return 0.0;
    if (!cs.IsEarth()) {
        double sum = 0;
        for (const PointList& p : parts)
            sum += planarLength(p);
        // The planar sum is in the system's own unit: 1.5 in a kilometre system asked for in
        // metres gives 1.5 * 1000 / 1 = 1500.
        return ConvertDistance(cs.Units(), unit, sum);
    }
    EarthFrame frame(cs);
    double sum = 0;
    for (const PointList& p : parts)
        sum += frame.length(p);
    return metresToUnit(sum, unit);
}

} // namespace

double Measure::Area(const GeometryData& g, const CoordSys& cs, int areaUnit)
{
    if (!IsAreaUnit(areaUnit))
        throw MapEngineError(QStringLiteral("Неизвестная единица площади: %1").arg(areaUnit));
    if (g.Type != FeatureType::Region && g.Type != FeatureType::Collection)
        return 0.0;
    if (!cs.IsEarth()) {
        const double v = GeometryOps::PlanarArea(g);
        if (v == 0.0)
            return 0.0;
        // The factor applies once per axis. With centimetre coordinates, 20000 square units are
        // 20000 * 0.01 * 0.01 = 2 square metres.
        const double m = UnitToMeters(cs.Units());
        return v * m * m / AreaUnitToSquareMeters(areaUnit);
    }
    const QList<QList<PointList>> polygons = GeometryOps::EvenOddPolygons(g);
    if (polygons.isEmpty())
        return 0.0;
    EarthFrame frame(cs);
    double sum = 0;
    for (const QList<PointList>& rings : polygons) {
        for (int i = 0; i < rings.size(); ++i) {
            const double a = frame.ringArea(rings[i]);
            // The first ring of each polygon counts as its outline and the rest as holes: 100, 30
            // and 10 give 60. Position decides, since ringArea has no sign.
            sum += i == 0 ? a : -a;
        }
    }
    return sum / AreaUnitToSquareMeters(areaUnit);
}

double Measure::Perimeter(const GeometryData& g, const CoordSys& cs, int unit)
{
    // These are copies, so closing them below leaves the geometry unchanged. A ring A, B, C gains
    // A and is measured over three sides; a ring of two points is not closed.
    QList<PointList> rings;
    collectRings(g, rings);
    // A ring stored without its closing point still has its closing side.
    for (PointList& r : rings)
        if (r.size() > 2 && !(r.first() == r.last()))
            r.append(r.first());
    return lengthOf(rings, cs, unit);
}

double Measure::Length(const GeometryData& g, const CoordSys& cs, int unit)
{
    QList<PointList> parts;
    // Parts are measured as stored; no closing side is added here, unlike in Perimeter.
    collectParts(g, parts);
    return lengthOf(parts, cs, unit);
}

double Measure::Distance(const Point& a, const Point& b, const CoordSys& cs, int unit)
{
    // Two points form a single part, so in an earth system this is the geodesic, not the straight
    // line on the projected plane.
    return lengthOf({PointList{a, b}}, cs, unit);
}

int Measure::AreaUnitOf(int distanceUnit)
{
    // Relies on the numbering of the unit codes: 7 (m) gives 21 (sq m), 30 (link) gives 33 (sq
    // link). Degree, 13, falls between the ranges and gives -1.
    if (distanceUnit >= 0 && distanceUnit <= 12)
        return distanceUnit + 14;
    if (distanceUnit >= 30 && distanceUnit <= 32)
        return distanceUnit + 3;
    return -1;
}

} // namespace engine
