// A coordinate system of the map engine in MapInfo terms (projection type, datum, units, the nine
// projection numbers, bounds, affine transformation), with PROJ underneath through GDAL.
// A value type: copied freely, read back exactly as set.
#pragma once

#include "engine/coords/AffineTransform.h"
#include "engine/coords/Datum.h"
#include "engine/geometry/Rectangle.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class OGRSpatialReference;

namespace engine {

class CoordSys {
public:
    // A plan system in metres with bounds ±10,000,000.
    CoordSys();

    // Type: 0 NonEarth, 1 longitude/latitude (units 13), 2-31 projections. An omitted number reads 0;
    // omitted units read 7 (13 for type 1). Earth types need a datum. Throws MapEngineError when the
    // arguments do not make a coordinate system (unknown type or unit, missing datum, empty bounds).
    void Set(int type, const std::optional<Datum>& datum = std::nullopt,
             std::optional<int> units = std::nullopt, std::optional<double> originLongitude = std::nullopt,
             std::optional<double> originLatitude = std::nullopt,
             std::optional<double> standardParallelOne = std::nullopt,
             std::optional<double> standardParallelTwo = std::nullopt,
             std::optional<double> azimuth = std::nullopt, std::optional<double> scaleFactor = std::nullopt,
             std::optional<double> falseEasting = std::nullopt,
             std::optional<double> falseNorthing = std::nullopt, std::optional<double> range = std::nullopt,
             const std::optional<Rectangle>& bounds = std::nullopt,
             const std::optional<AffineTransform>& affine = std::nullopt);

    // MapInfo "CoordSys ..." clause, with or without the leading word, optionally followed by
    // "Affine Units ..." and "Bounds (x1, y1) (x2, y2)". Throws MapEngineError.
    static CoordSys FromClause(const QString& text);
    // "NonEarth Units "m" Bounds (...) (...)" / "Earth Projection 8, 104, "m", ...".
    QString Clause(bool withBounds = true) const;
    static CoordSys NonEarth(int units, const Rectangle& bounds);
    // Whether `type` is a projection type this engine maps (0 NonEarth, 1 longitude/latitude,
    // 2-31 projections).
    static bool IsKnownType(int type) { return type >= 0 && type <= 31; }

    int Type() const { return type_; }
    int Units() const { return units_; }
    bool IsEarth() const { return type_ != 0; }
    double OriginLongitude() const { return originLongitude_; }
    double OriginLatitude() const { return originLatitude_; }
    double StandardParallelOne() const { return standardParallelOne_; }
    double StandardParallelTwo() const { return standardParallelTwo_; }
    double Azimuth() const { return azimuth_; }
    double ScaleFactor() const { return scaleFactor_; }
    double FalseEasting() const { return falseEasting_; }
    double FalseNorthing() const { return falseNorthing_; }
    double Range() const { return range_; }

    bool HasDatum() const { return hasDatum_; }
    Datum GetDatum() const { return datum_; } // a default Datum for NonEarth

    bool HasAffine() const { return hasAffine_; }
    AffineTransform Affine() const { return affine_; }

    bool HasBounds() const { return hasBounds_; }
    Rectangle Bounds() const { return hasBounds_ ? bounds_ : DefaultBounds(); }
    void SetBounds(const Rectangle& bounds); // throws on an empty rectangle
    void ClearBounds() { hasBounds_ = false; }
    // What to put in a new table's BOUNDS: the system's own bounds, else ±10,000,000 for plan
    // systems, the whole world in degrees for type 1, and a window round the false origin for
    // projections (see the source for the sizes).
    Rectangle DefaultBounds() const;

    // The SRS of this system (earth and NonEarth alike); a custom datum is built from the clause.
    std::unique_ptr<OGRSpatialReference> ToSpatialReference() const;
    // Through exportToMICoordSys; throws MapEngineError when GDAL cannot express the SRS.
    static CoordSys FromSpatialReference(const OGRSpatialReference& srs);

    // Semi-major axis (m) and inverse flattening of the datum's ellipsoid; false for NonEarth.
    bool Ellipsoid(double& semiMajor, double& inverseFlattening) const;

    CoordSys Clone() const { return *this; }

    // The numbers a projection type reads, in clause order (indexes into the nine projection numbers:
    // 0 origin longitude, 1 origin latitude, 2 first and 3 second standard parallel, 4 azimuth,
    // 5 scale factor, 6 false easting, 7 false northing, 8 range); empty for types 0, 1 and unknown.
    static const std::vector<int>& ProjectionParameters(int type);
    double Parameter(int index) const; // by the index above

    // Exact member comparison (bounds included).
    friend bool operator==(const CoordSys& a, const CoordSys& b) = default;

private:
    int type_ = 0;
    int units_ = 7;
    double originLongitude_ = 0, originLatitude_ = 0, standardParallelOne_ = 0, standardParallelTwo_ = 0;
    double azimuth_ = 0, scaleFactor_ = 0, falseEasting_ = 0, falseNorthing_ = 0, range_ = 0;
    bool hasDatum_ = false;
    Datum datum_;
    bool hasAffine_ = false;
    AffineTransform affine_;
    bool hasBounds_ = true;
    Rectangle bounds_{-10000000.0, -10000000.0, 10000000.0, 10000000.0};
};

} // namespace engine
