// The value types of the DMF map model: points, contours, rectangles and label placements.
// X is the northing and Y the easting (geodetic axes: directions go from +X toward +Y).
//
// Decisions:
// - Point coordinates stay in the file's 80-bit extended form (TExtended), so that a point read is
//   written back bit for bit; derived values (bounds, lengths, areas) are computed in double.
// - A separator point splits an object's points into contours: its Kind is not 4 and |X| lies within
//   1e-6 of 2684354.56. A coordinate that is no ordinary number is never a separator.
#pragma once

#include "exchange/dmf/model/TExtended.h"

#include <QString>
#include <cstdint>
#include <vector>

// The X value of a separator point, as the export writes it.
inline constexpr double DmfSeparatorValue = 2684354.56;

struct T3DPoint {
    std::uint8_t Kind = 0;
    TExtended X;
    TExtended Y;
    TExtended Z;
    bool operator==(const T3DPoint& Other) const = default;
};
using T3DPointsArray = std::vector<T3DPoint>;

// A point with these coordinates; its Kind is the caller's to set.
T3DPoint MakePoint3D(double X, double Y, double Z);
bool IsSeparatorPoint(const T3DPoint& Point);

struct T2DPoint {
    std::uint8_t Kind = 0;
    TExtended X;
    TExtended Y;
};
using T2DPointsArray = std::vector<T2DPoint>;

// One contour: inclusive point indexes, and whether it is closed, a hole, or ended by a separator.
struct TPolyInfo {
    std::int32_t First = 0;
    std::int32_t Last = 0;
    std::uint8_t Closed = 0;
    std::uint8_t Hole = 0;
    std::uint8_t Broken = 0;
};
using TPolyInfos = std::vector<TPolyInfo>;

// A rectangle in the field order of the format. Empty when MaxX <= MinX while MinY <= MaxY (the only
// test: an all-zero rectangle is empty).
struct TVectorRect {
    double MinY = 0;
    double MaxX = 0;
    double MinX = 0;
    double MaxY = 0;

    bool IsEmpty() const { return MaxX <= MinX && MinY <= MaxY; }
    // The smaller MinY and MinX and the larger MaxX and MaxY of the two.
    TVectorRect United(const TVectorRect& Other) const;
    bool operator==(const TVectorRect& Other) const = default;
};

// One placement of a label: offsets from the centre of the object's point bounds, angle, alignments
// (0, 1, 2), the text shown there and the hidden mark. Outline and Rect are drawing caches that this
// program only clears.
struct TLabelInfo {
    TExtended X;
    TExtended Y;
    TExtended Z;
    std::int32_t O = 0;
    std::uint8_t HAlign = 0;
    std::uint8_t VAlign = 0;
    QString Text;
    std::uint8_t Hidden = 0;
    T2DPointsArray Outline;
    TVectorRect Rect;
};
