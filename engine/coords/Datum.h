// A geodetic datum of the map engine: ellipsoid number, the three shifts, three rotations, scale
// adjustment and prime meridian, as a MapInfo clause carries them; set directly or from a datum number.
#pragma once

#include <QString>

namespace engine {

class Datum {
public:
    Datum() = default;

    // Custom datum (written as datum 9999 in clauses).
    void Set(int ellipsoid, double shiftX, double shiftY, double shiftZ, double rotateX, double rotateY,
             double rotateZ, double scaleAdjust, double primeMeridian);
    // Fills the ellipsoid and the eight numbers from the engine's datum list (derived from GDAL at
    // run time). Throws MapEngineError for an unknown number.
    void SetFromList(int datumNumber);
    static Datum FromList(int datumNumber);

    int Ellipsoid() const { return ellipsoid_; }
    double ShiftX() const { return shiftX_; }
    double ShiftY() const { return shiftY_; }
    double ShiftZ() const { return shiftZ_; }
    double RotateX() const { return rotateX_; }
    double RotateY() const { return rotateY_; }
    double RotateZ() const { return rotateZ_; }
    double ScaleAdjust() const { return scaleAdjust_; }
    double PrimeMeridian() const { return primeMeridian_; }
    // The list number this datum was set from; 0 when set directly.
    int Number() const { return number_; }

    // Clause fragment after the projection type: "104" for a listed datum, else
    // "9999, ellipsoid, dx, dy, dz, rx, ry, rz, scale, pm".
    QString ClauseText() const;

    // Semi-major axis (m) and inverse flattening of an ellipsoid number, from GDAL; false when unknown.
    static bool EllipsoidAxes(int ellipsoid, double& semiMajor, double& inverseFlattening);

    // Exact member comparison (the list number included).
    friend bool operator==(const Datum& a, const Datum& b) = default;

private:
    int number_ = 0;
    int ellipsoid_ = 0;
    double shiftX_ = 0, shiftY_ = 0, shiftZ_ = 0;
    double rotateX_ = 0, rotateY_ = 0, rotateZ_ = 0;
    double scaleAdjust_ = 0, primeMeridian_ = 0;
};

} // namespace engine
