/*
 * Answers the spatial tests, measures and buffers of a condition by passing geometry on to
 * GeometryOps and Measure. The measures read the layer's coordinate system through
 * ObjectCoordSys() at the time of the call, so a derived class that supplies that system gets
 * working defaults. Units arrive as numeric codes, and Buffer alone converts its width itself.
 */
#include "engine/condition/ConditionContext.h"

#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/coords/Measure.h"

#include <cmath>

namespace engine {

ConditionContext::~ConditionContext() = default;

bool ConditionContext::SpatialTest(ConditionSpatialOp op, const GeometryData& a, const GeometryData& b) const
{
    switch (op) {
    case ConditionSpatialOp::Contains:
        return GeometryOps::Contains(a, b);
    case ConditionSpatialOp::ContainsEntire:
        return GeometryOps::ContainsEntire(a, b);
    case ConditionSpatialOp::ContainsPart:
        return GeometryOps::ContainsPart(a, b);
    case ConditionSpatialOp::Within:
        return GeometryOps::CentroidWithin(a, b);
    case ConditionSpatialOp::EntirelyWithin:
        return GeometryOps::EntirelyWithin(a, b);
    case ConditionSpatialOp::PartlyWithin:
        return GeometryOps::PartlyWithin(a, b);
    case ConditionSpatialOp::Intersects:
        return GeometryOps::Intersects(a, b);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns in the
    // switch.
    return false;
}

double ConditionContext::Area(const GeometryData& g, int areaUnit) const
{
    return Measure::Area(g, ObjectCoordSys(), areaUnit);
}

double ConditionContext::Perimeter(const GeometryData& g, int unit) const
{
    return Measure::Perimeter(g, ObjectCoordSys(), unit);
}

double ConditionContext::Length(const GeometryData& g, int unit) const
{
    return Measure::Length(g, ObjectCoordSys(), unit);
}

double ConditionContext::Distance(double x1, double y1, double x2, double y2, int unit) const
{
    return Measure::Distance(x1, y1, x2, y2, ObjectCoordSys(), unit);
}

GeometryData ConditionContext::Buffer(const GeometryData& g, int resolution, double width, int unit) const
{
    CheckDistanceUnit(unit);
    const CoordSys& cs = ObjectCoordSys();
    double distance = 0;
    // The geometry is buffered in its own coordinate units, so the width must be converted first:
    // 1000 m becomes 1000 / 111319.49, about 0.00898 degrees.
    if (cs.Units() == unit::Degree) {
        // Longitude/latitude: a metre width taken as degrees of the meridian arc, which is what a
        // buffer over a small area needs.
        distance = ConvertDistance(unit, unit::Meter, width) / 111319.49079327357;
    } else {
        distance = ConvertDistance(unit, cs.Units(), width);
    }
    if (resolution < 3 || resolution > 1000)
        throw MapEngineError(
            QStringLiteral("Недопустимое разрешение буфера: %1 (допустимо от 3 до 1000)").arg(resolution));
    return GeometryOps::BufferFeatures({g}, distance, resolution);
}

// Overriding this moves the result of Centroid, CentroidX and CentroidY, but not the Contains and
// Within tests, which SpatialTest sends straight to GeometryOps.
Point ConditionContext::Centre(const GeometryData& g) const
{
    return GeometryOps::InteriorPoint(g);
}

} // namespace engine
