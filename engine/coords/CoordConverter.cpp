/*
 * Converts points, geometries and rectangles from the numbers of one coordinate system to those of
 * another. The constructor settles once whether numbers pass unchanged, are multiplied by one
 * factor or go through PROJ, and later calls branch on that choice. Geometry and rectangle
 * conversion both rest on the point version, which alone runs the stored PROJ transformation,
 * under a lock.
 */
#include "engine/coords/CoordConverter.h"

#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

#include <ogr_spatialref.h>

#include <cmath>

namespace engine {

namespace {
bool linearUnits(const CoordSys& cs)
{
    return IsDistanceUnit(cs.Units());
}
} // namespace

bool CoordConverter::SameNumbers(const CoordSys& a, const CoordSys& b)
{
    if (a.IsEarth() && b.IsEarth())
        return a.Clause(false) == b.Clause(false);
    // Degrees have no fixed length to scale by, so a plan system against longitude/latitude keeps
    // its numbers.
    if (!linearUnits(a) || !linearUnits(b))
        return true;
    return a.Units() == b.Units();
}

CoordConverter::CoordConverter(const CoordSys& from, const CoordSys& to)
{
    if (SameNumbers(from, to))
        return;
    if (!(from.IsEarth() && to.IsEarth())) {
        kind_ = Kind::Scale;
        // From kilometres to metres this is 1000 / 1, so 2.5 becomes 2500.
        scale_ = UnitToMeters(from.Units()) / UnitToMeters(to.Units());
        return;
    }
    ct_ = EarthTransformation(from, to);
    kind_ = Kind::Proj;
}

std::unique_ptr<OGRCoordinateTransformation> CoordConverter::EarthTransformation(const CoordSys& from,
                                                                                 const CoordSys& to)
{
    std::unique_ptr<OGRSpatialReference> s = from.ToSpatialReference();
    std::unique_ptr<OGRSpatialReference> t = to.ToSpatialReference();
    if (!s || !t)
        throw MapEngineError(QStringLiteral("Не удалось построить преобразование систем координат"));
    s->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    t->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(s.get(), t.get()));
    if (!ct)
        throw MapEngineError(QStringLiteral("Не удалось построить преобразование систем координат"));
    return ct;
}

// Defined here because unique_ptr can delete the transformation only where its class is complete;
// the header merely declares it.
CoordConverter::~CoordConverter() = default;

Point CoordConverter::Apply(const Point& p) const
{
    switch (kind_) {
    case Kind::Identity:
        return p;
    case Kind::Scale:
        return {p.X * scale_, p.Y * scale_};
    case Kind::Proj:
        break;
    }
    double x = p.X, y = p.Y;
    bool ok = false;
    {
        // One transformation object must not run in two threads at once.
        std::lock_guard<std::mutex> lock(projMutex_);
        ok = ct_->Transform(1, &x, &y);
    }
    if (!ok || !std::isfinite(x) || !std::isfinite(y))
        throw MapEngineError(
            QStringLiteral("Не удалось пересчитать координаты (%1, %2) в другую систему").arg(p.X).arg(p.Y));
    return {x, y};
}

// Measured numerically, as the length of the image of a short eastward step over the step itself.
// The step grows with |X| so that rounding does not swamp it: 0.5 at X = 5,000,000, but 1e-6 near
// zero.
double CoordConverter::ScaleAt(const Point& p) const
{
    switch (kind_) {
    case Kind::Identity:
        return 1.0;
    case Kind::Scale:
        return scale_;
    case Kind::Proj:
        break;
    }
    // A small step east of the point, in the source's own units.
    const double step = std::max(1e-6, std::abs(p.X) * 1e-7);
    const Point a = Apply(p);
    const Point b = Apply(Point(p.X + step, p.Y));
    return std::hypot(b.X - a.X, b.Y - a.Y) / step;
}

void CoordConverter::Apply(GeometryData& g) const
{
    if (kind_ == Kind::Identity)
        return;
    // Has to come before the anchor is converted, because ScaleAt expects a point in source
    // numbers.
    if (g.Type == FeatureType::Text && g.TextHeight > 0)
        g.TextHeight *= ScaleAt(g.Anchor);
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text)
        g.Anchor = Apply(g.Anchor);
    for (PointList& part : g.Parts)
        for (Point& p : part)
            p = Apply(p);
    for (GeometryData& m : g.Members)
        Apply(m);
}

Rectangle CoordConverter::Apply(const Rectangle& r) const
{
    if (kind_ == Kind::Identity)
        return r;
    if (kind_ == Kind::Scale) {
        const Point a = Apply(Point(r.XMin, r.YMin)), b = Apply(Point(r.XMax, r.YMax));
        return Rectangle(a.X, a.Y, b.X, b.Y);
    }
    // A point that PROJ refuses makes Apply throw, which ends the whole call.
    return SampledImage(r, [this](const Point& p) { return Apply(p); });
}

} // namespace engine
