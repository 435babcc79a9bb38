// The coordinate catalogue of a plot as fixed-width text: the boundary points with their angles,
// the directional angles and lengths of the sides, and the coordinates, in one of three variants.
//
// Decisions:
// - Coordinates are cut after the fourth decimal, then rounded to the catalogue's decimals; angles
//   and lengths come from those rounded values.
// - Column "x" is the map's Y (northing), column "y" the map's X; every cell is right-aligned with
//   a blank on each side, and a longer value widens its line instead of being cut.
// - Lines are joined by a carriage return alone; none follows the closing rule.
#pragma once

#include "core/base/Types.h"

#include <QString>
#include <QStringList>

// The three report variants, as the options dialog lists them.
enum class TCatalogueVariant : int {
    Full = 0,        // angles, sides and coordinates of one polygon
    Coordinates = 1, // coordinates of every selected point, line and polygon
    Sides = 2,       // angles and sides of one polygon
};

struct TCatalogueOptions {
    TCatalogueVariant Variant = TCatalogueVariant::Full;
    // 0: the angle at each point and the side to the next; 1: the angle at the previous point
    // and the side from it.
    int AngleMode = 0;
    // Mode 0 only: 0 the clockwise angle from the previous to the next point, 1 its complement to 360.
    int AngleSide = 0;
    // 0 the direction to the next point, 1 the reverse.
    int DirSide = 0;
    int CoordDigits = 2;
};

class TCoordinateCatalogue {
public:
    explicit TCoordinateCatalogue(const TCatalogueOptions& Options);

    // Variants Full and Sides: one ring of a polygon (repeats already left out); the point
    // numbers run on from the previous ring.
    void AddRing(const TDinArrayOfPoints& Ring);
    // Variant Coordinates: one point line.
    void AddPoint(int Number, double X, double Y);

    // Header, the lines added and the closing rule.
    QString Text() const;

private:
    QString coordText(double Value) const;

    TCatalogueOptions Options_;
    QStringList Lines_;
    int Number_ = 0;
};
