// A reference system named by a WMS code ("EPSG:4326", "CRS:84"), and points of a map's earth
// system or of WGS84 longitude/latitude expressed in it and back: what a GetMap request's BBOX
// needs of PROJ, so that nothing outside the engine includes GDAL or PROJ.
//
// Decisions:
// - "EPSG:n" (n digits) is read from GDAL's EPSG table, "EPSG:900913" as EPSG:3857; "CRS:84",
//   "CRS:83" and "CRS:27" are the OGC systems of those names. Any other text is not known.
// - Points go in the traditional GIS order in every system (x east or longitude, y north or
//   latitude), whatever axis order the code's definition states: the request's axis order is
//   the caller's rule.
// - SameAs follows PROJ's equivalence (axis order of geographic systems aside), names aside: the
//   numbers of an equivalent system are passed on unchanged by the caller.
#pragma once

#include "engine/coords/CoordSys.h"
#include "engine/geometry/Point.h"

#include <QString>
#include <memory>

class OGRSpatialReference;

namespace engine {

class CrsCode {
public:
    // Throws MapEngineError("Система координат не поддерживается: " + Code) for a code not known.
    explicit CrsCode(const QString& Code);
    ~CrsCode();
    CrsCode(const CrsCode&) = delete;
    CrsCode& operator=(const CrsCode&) = delete;

    static bool IsKnown(const QString& Code);
    QString Code() const { return code_; }

    // Whether the earth system System is this system (a plan system never is).
    bool SameAs(const CoordSys& System) const;
    // A point of the earth system System in this system, and back. Throws MapEngineError for a
    // point PROJ cannot transform.
    Point FromSystem(const CoordSys& System, const Point& P) const;
    Point ToSystem(const CoordSys& System, const Point& P) const;
    // WGS84 longitude and latitude (degrees) in this system, and back.
    Point FromWgs84(const Point& LonLat) const;
    Point ToWgs84(const Point& P) const;

private:
    Point transform(const OGRSpatialReference& From, const OGRSpatialReference& To, const Point& P) const;

    QString code_;
    std::unique_ptr<OGRSpatialReference> srs_;
    std::unique_ptr<OGRSpatialReference> wgs84_;
};

} // namespace engine
