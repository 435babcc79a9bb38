/*
 * Resolves a WMS code to a GDAL spatial reference and converts single points between it and other
 * systems. The constructor reads the code through the same helper that answers IsKnown, then
 * prepares a WGS84 reference beside it. The four public conversions differ only in the pair of
 * references and the direction they hand to transform, which builds the PROJ transformation and
 * reports failure by throwing.
 */
#include "engine/coords/CrsCode.h"

#include "engine/MapEngineError.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_conv.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include <QRegularExpression>
#include <cmath>

namespace engine {

namespace {

// The user input GDAL reads for a WMS code; empty for a code not known.
QByteArray gdalInput(const QString& Code)
{
    // Nine digits at most keep toInt within range: 999999999 is below 2147483647. The match is
    // case-sensitive, so "epsg:4326" is not known.
    static const QRegularExpression epsg(QStringLiteral("^EPSG:([0-9]{1,9})$"));
    const QRegularExpressionMatch m = epsg.match(Code);
    if (m.hasMatch()) {
        const int number = m.captured(1).toInt();
        // The number is written out again from the int, so leading zeros go: "EPSG:04326" becomes
        // "EPSG:4326".
        return number == 900913 ? QByteArrayLiteral("EPSG:3857") : "EPSG:" + QByteArray::number(number);
    }
    // "CRS:84" becomes "OGC:CRS84", the spelling GDAL reads.
    for (const char* ogc : {"84", "83", "27"})
        if (Code == QStringLiteral("CRS:") + QLatin1String(ogc))
            return QByteArrayLiteral("OGC:CRS") + ogc;
    return {};
}

std::unique_ptr<OGRSpatialReference> readCode(const QString& Code)
{
    const QByteArray input = gdalInput(Code);
    if (input.isEmpty())
        return nullptr;
    auto srs = std::make_unique<OGRSpatialReference>();
    QuietGdalErrors quiet;
    if (srs->SetFromUserInput(input.constData()) != OGRERR_NONE)
        return nullptr;
    // Without this, a system defined latitude first, such as EPSG:4326, would take x as latitude.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

} // namespace

CrsCode::CrsCode(const QString& Code) : code_(Code), srs_(readCode(Code))
{
    // Throwing here means a constructed object has a non-null srs_, which the conversions
    // dereference unchecked.
    if (!srs_)
        throw MapEngineError(QStringLiteral("Система координат не поддерживается: ") + Code);
    wgs84_ = std::make_unique<OGRSpatialReference>();
    wgs84_->SetWellKnownGeogCS("WGS84");
    wgs84_->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

CrsCode::~CrsCode() = default;

bool CrsCode::IsKnown(const QString& Code)
{
    // True only when GDAL has built the system, not merely when the text has the right form.
    return readCode(Code) != nullptr;
}

bool CrsCode::SameAs(const CoordSys& System) const
{
    if (!System.IsEarth())
        return false;
    const std::unique_ptr<OGRSpatialReference> other = System.ToSpatialReference();
    if (!other)
        return false;
    QuietGdalErrors quiet;
    const char* const options[] = {"CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS", nullptr};
    if (other->IsSame(srs_.get(), options))
        return true;
    // A system read from a MapInfo clause carries no names ("unnamed", a datum without its
    // authority): PROJ's identification finds the registered systems it is equivalent to (70 and
    // above: the same definition under other names).
    int count = 0;
    int* confidence = nullptr;
    // The array and the confidence list are allocated by GDAL and belong to this method, which
    // must release both below.
    OGRSpatialReferenceH* matches = other->FindMatches(nullptr, &count, &confidence);
    bool same = false;
    for (int i = 0; i < count && !same; ++i)
        same =
            confidence[i] >= 70 && OGRSpatialReference::FromHandle(matches[i])->IsSame(srs_.get(), options);
    OSRFreeSRSArray(matches);
    CPLFree(confidence);
    return same;
}

Point CrsCode::transform(const OGRSpatialReference& From, const OGRSpatialReference& To, const Point& P) const
{
    QuietGdalErrors quiet;
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&From, &To));
    if (!ct)
        throw MapEngineError(QStringLiteral("Не удалось построить преобразование систем координат"));
    double x = P.X, y = P.Y;
    // PROJ marks a point it cannot project with an infinite coordinate, so the values are tested
    // as well as the result flag.
    if (!ct->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y))
        throw MapEngineError(
            QStringLiteral("Не удалось пересчитать координаты (%1, %2) в другую систему").arg(P.X).arg(P.Y));
    return {x, y};
}

Point CrsCode::FromSystem(const CoordSys& System, const Point& P) const
{
    const std::unique_ptr<OGRSpatialReference> from = System.ToSpatialReference();
    return transform(*from, *srs_, P);
}

Point CrsCode::ToSystem(const CoordSys& System, const Point& P) const
{
    const std::unique_ptr<OGRSpatialReference> to = System.ToSpatialReference();
    return transform(*srs_, *to, P);
}

Point CrsCode::FromWgs84(const Point& LonLat) const
{
    return transform(*wgs84_, *srs_, LonLat);
}

Point CrsCode::ToWgs84(const Point& P) const
{
    return transform(*srs_, *wgs84_, P);
}

} // namespace engine
