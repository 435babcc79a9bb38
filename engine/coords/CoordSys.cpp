/*
 * Checks and stores the definition of a coordinate system and exchanges it with GDAL. All
 * definition values enter through one checking setter, which assigns only after every test has
 * passed. The exchange with GDAL runs through the MapInfo clause text in both directions, followed
 * by corrections where GDAL's reading or writing of that text differs: linear units on the way
 * out, datum shifts on the way in. The table of numbers per projection type also drives the clause
 * reader and writer, so it fixes the text layout.
 */
#include "engine/coords/CoordSys.h"

#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_spatialref.h>

#include <array>
#include <cmath>
#include <string>

namespace engine {

namespace {

// Counted in the system's own units and never converted: a plan system in kilometres gets
// ±10,000,000 km.
constexpr double kPlanHalfSize = 10000000.0;

} // namespace

// The order inside each list is the order of the numbers in the clause, for reading and writing
// alike, so changing a list changes which stored text can be read. Type 8, for example, gives 0,
// 1, 5, 6, 7: origin longitude and latitude, scale factor, false easting, false northing. The
// lists are static, so the returned reference stays valid.
const std::vector<int>& CoordSys::ProjectionParameters(int type)
{
    static const std::vector<int> none;
    static const std::vector<int> lonSp1{0, 2};
    static const std::vector<int> conic{0, 1, 2, 3, 6, 7};
    static const std::vector<int> azimuthal{0, 1, 8};
    static const std::vector<int> oblique{0, 1, 4, 5, 6, 7};
    static const std::vector<int> transverse{0, 1, 5, 6, 7};
    static const std::vector<int> lonOnly{0};
    static const std::vector<int> lonLatFalse{0, 1, 6, 7};
    switch (type) {
    case 2:
    case 26:
        return lonSp1;
    case 3:
    case 6:
    case 9:
    case 19:
        return conic;
    case 4:
    case 5:
    case 28:
    case 29:
        return azimuthal;
    case 7:
        return oblique;
    case 8:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 31:
        return transverse;
    case 18:
    case 25:
    case 27:
    case 30:
        return lonLatFalse;
    default:
        if (type >= 10 && type <= 17)
            return lonOnly;
        return none;
    }
}

double CoordSys::Parameter(int index) const
{
    switch (index) {
    case 0:
        return originLongitude_;
    case 1:
        return originLatitude_;
    case 2:
        return standardParallelOne_;
    case 3:
        return standardParallelTwo_;
    case 4:
        return azimuth_;
    case 5:
        return scaleFactor_;
    case 6:
        return falseEasting_;
    case 7:
        return falseNorthing_;
    case 8:
        return range_;
    // An index outside 0 to 8 reads as 0 instead of failing.
    default:
        return 0.0;
    }
}

CoordSys::CoordSys() = default;

void CoordSys::Set(int type, const std::optional<Datum>& datum, std::optional<int> units,
                   std::optional<double> originLongitude, std::optional<double> originLatitude,
                   std::optional<double> standardParallelOne, std::optional<double> standardParallelTwo,
                   std::optional<double> azimuth, std::optional<double> scaleFactor,
                   std::optional<double> falseEasting, std::optional<double> falseNorthing,
                   std::optional<double> range, const std::optional<Rectangle>& bounds,
                   const std::optional<AffineTransform>& affine)
{
    if (!IsKnownType(type))
        throw MapEngineError(QStringLiteral("Неизвестный тип проекции: %1").arg(type));
    if (type != 0 && !datum)
        throw MapEngineError(QStringLiteral("Для географической системы координат не задан датум"));
    // Type 1 is held in degrees whatever unit the caller passes.
    int u = type == 1 ? unit::Degree : units.value_or(unit::Meter);
    if (type != 1 && !IsDistanceUnit(u))
        throw MapEngineError(QStringLiteral("Неверная единица системы координат: %1").arg(u));
    // Gathered in one array so that a single loop can test them; omitted numbers are skipped there
    // and become 0 below.
    const std::array<std::optional<double>, 9> numbers{
        originLongitude,     originLatitude, standardParallelOne,
        standardParallelTwo, azimuth,        scaleFactor,
        falseEasting,        falseNorthing,  range};
    for (const auto& n : numbers)
        if (n && !std::isfinite(*n))
            throw MapEngineError(QStringLiteral("Неверный параметр проекции"));
    // Written as a negated "greater than zero" so that a NaN width or height is refused too.
    if (bounds && !(bounds->Width() > 0 && bounds->Height() > 0 && std::isfinite(bounds->Width()) &&
                    std::isfinite(bounds->Height())))
        throw MapEngineError(QStringLiteral("Неверные границы системы координат"));
    if (affine) {
        const AffineTransform& t = *affine;
        for (double v : {t.A(), t.B(), t.C(), t.D(), t.E(), t.F()})
            if (!std::isfinite(v))
                throw MapEngineError(QStringLiteral("Неверное аффинное преобразование"));
        // A zero determinant squashes the plane onto a line or a point, so there is no way back.
        // With A = 2, B = 4, D = 1, E = 2 it is 2·2 - 4·1 = 0. The test is exact, so a merely tiny
        // determinant passes.
        if (t.A() * t.E() - t.B() * t.D() == 0.0)
            throw MapEngineError(QStringLiteral("Аффинное преобразование необратимо"));
        if (!IsDistanceUnit(t.Units()))
            throw MapEngineError(
                QStringLiteral("Неверная единица аффинного преобразования: %1").arg(t.Units()));
    }

    // Everything checked: assign, so that a refused call changes nothing.
    type_ = type;
    units_ = u;
    originLongitude_ = originLongitude.value_or(0.0);
    originLatitude_ = originLatitude.value_or(0.0);
    standardParallelOne_ = standardParallelOne.value_or(0.0);
    standardParallelTwo_ = standardParallelTwo.value_or(0.0);
    azimuth_ = azimuth.value_or(0.0);
    scaleFactor_ = scaleFactor.value_or(0.0);
    falseEasting_ = falseEasting.value_or(0.0);
    falseNorthing_ = falseNorthing.value_or(0.0);
    range_ = range.value_or(0.0);
    // Whether there is a datum follows from the type alone; one passed along with type 0 is
    // dropped.
    hasDatum_ = type != 0;
    datum_ = type != 0 ? *datum : Datum();
    hasAffine_ = affine.has_value();
    affine_ = affine.value_or(AffineTransform());
    hasBounds_ = bounds.has_value();
    // Without given bounds this is a fixed filler, so two systems set alike without bounds compare
    // equal. Bounds() does not read it while hasBounds_ is false.
    bounds_ = bounds.value_or(Rectangle(-kPlanHalfSize, -kPlanHalfSize, kPlanHalfSize, kPlanHalfSize));
}

// The nine empty values after the units stand for the nine projection numbers. Set does the
// checking, so a unit that is not a distance or an empty rectangle throws.
CoordSys CoordSys::NonEarth(int units, const Rectangle& bounds)
{
    CoordSys cs;
    cs.Set(0, std::nullopt, units, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
           std::nullopt, std::nullopt, std::nullopt, std::nullopt, bounds);
    return cs;
}

// Applies the same test as Set; on a throw the former bounds stay in force.
void CoordSys::SetBounds(const Rectangle& bounds)
{
    if (!(bounds.Width() > 0 && bounds.Height() > 0 && std::isfinite(bounds.Width()) &&
          std::isfinite(bounds.Height())))
        throw MapEngineError(QStringLiteral("Неверные границы системы координат"));
    bounds_ = bounds;
    hasBounds_ = true;
}

Rectangle CoordSys::DefaultBounds() const
{
    // The system's own bounds win, so the computed windows below serve only a system without any.
    if (hasBounds_)
        return bounds_;
    if (type_ == 0)
        return {-kPlanHalfSize, -kPlanHalfSize, kPlanHalfSize, kPlanHalfSize};
    if (type_ == 1)
        return {-180.0, -90.0, 180.0, 90.0};
    // A projection: 10,000 km east-west and 20,000 km north-south round the false origin, which
    // holds a hemisphere of any transverse or conic projection with a resolution of a few mm.
    const double f = UnitToMeters(units_);
    // Sizes are in metres and are divided by the length of the unit: in kilometres f is 1000, so
    // halfX is 5000 and halfY 10000.
    const double halfX = 5000000.0 / f;
    const double halfY = (type_ == 10 ? 20037508.342789244 : 10000000.0) / f;
    // Type 10 gets a square window, the others one twice as high as it is wide. In metres with a
    // false easting of 7,500,000, type 8 spans X from 2,500,000 to 12,500,000.
    const double hx = type_ == 10 ? halfY : halfX;
    return {falseEasting_ - hx, falseNorthing_ - halfY, falseEasting_ + hx, falseNorthing_ + halfY};
}

std::unique_ptr<OGRSpatialReference> CoordSys::ToSpatialReference() const
{
    // From our own clause text, so that a custom datum keeps the sign of its scale; the affine
    // transformation and the bounds have no place in an SRS and stay with the CoordSys.
    CoordSys plain = *this;
    // Otherwise Clause would write the affine part into the text handed to GDAL.
    plain.hasAffine_ = false;
    const QByteArray clause = plain.Clause(false).toUtf8();
    auto srs = std::make_unique<OGRSpatialReference>();
    QuietGdalErrors quiet;
    if (srs->importFromMICoordSys(clause.constData()) != OGRERR_NONE)
        throw MapEngineError(QStringLiteral("Система координат не поддерживается: %1").arg(Clause(false)));
    // GDAL reads the twip, point and pica keywords as metres; the numbers of such a system are in
    // its own unit, so the unit is set without converting them.
    if (type_ != 1 && (srs->IsProjected() || srs->IsLocal())) {
        const double ours = UnitToMeters(units_);
        const double gdal = srs->GetLinearUnits(nullptr);
        // The tolerance is relative because units differ widely in size. A foot and a US survey
        // foot are about 2e-6 apart and count as equal here, while a pica read as a metre is far
        // outside it.
        if (std::fabs(gdal - ours) > 1e-5 * ours)
            srs->SetLinearUnits(UnitKeyword(units_).toUtf8().constData(), ours);
    }
    // Keeps x as east or longitude and y as north or latitude, whatever axis order the SRS itself
    // defines.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

CoordSys CoordSys::FromSpatialReference(const OGRSpatialReference& srs)
{
    char* text = nullptr;
    OGRErr err;
    {
        QuietGdalErrors quiet;
        err = srs.exportToMICoordSys(&text);
    }
    // The text is copied before it is freed, and freed before any throw, so the buffer GDAL
    // allocated does not leak. Null is read as an empty clause and refused below.
    const QString clause = QString::fromUtf8(text ? text : "");
    CPLFree(text);
    if (err != OGRERR_NONE || clause.isEmpty())
        throw MapEngineError(QStringLiteral("Систему координат нельзя записать в формате MapInfo"));
    CoordSys cs = FromClause(clause);
    // Only a datum with number 0 is rebuilt; any other is kept as the clause gave it.
    if (cs.hasDatum_ && cs.datum_.Number() == 0) {
        // GDAL writes the scale of a TOWGS84 that did not come from a MapInfo clause with the wrong
        // sign; the shifts are taken from the TOWGS84 itself.
        double t[7] = {0, 0, 0, 0, 0, 0, 0};
        const OGRSpatialReference* geog = &srs;
        std::unique_ptr<OGRSpatialReference> geogCopy;
        // The geographic part is cloned for the query, and geogCopy owns it for as long as geog
        // points to it.
        if (srs.IsProjected()) {
            geogCopy.reset(srs.CloneGeogCS());
            geog = geogCopy.get();
        }
        // When the SRS has no TOWGS84, the datum read from the clause stays.
        if (geog != nullptr && geog->GetTOWGS84(t, 7) == OGRERR_NONE) {
            Datum d;
            // The rotations change sign because TOWGS84 and MapInfo turn in opposite senses: 0.35
            // becomes -0.35. Shifts and scale keep theirs. Adding 0.0 turns the -0.0 that comes
            // from negating zero into plain 0.0.
            d.Set(cs.datum_.Ellipsoid(), t[0], t[1], t[2], -t[3] + 0.0, -t[4] + 0.0, -t[5] + 0.0, t[6],
                  cs.datum_.PrimeMeridian());
            cs.datum_ = d;
        }
    }
    return cs;
}

bool CoordSys::Ellipsoid(double& semiMajor, double& inverseFlattening) const
{
    // Returns before touching the two output arguments.
    if (!hasDatum_)
        return false;
    return Datum::EllipsoidAxes(datum_.Ellipsoid(), semiMajor, inverseFlattening);
}

} // namespace engine
