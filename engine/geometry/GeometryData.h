// The plain geometry of one map object as the engine stores it: the MapInfo object type,
// its parts with their points kept verbatim (stored order, duplicates and closing points
// as given), the anchor point of symbols and texts, and the members of a collection.
#pragma once

#include "engine/geometry/Point.h"
#include "engine/geometry/Rectangle.h"

#include <QList>
#include <QString>

namespace engine {

// MapInfo object types, numbered as the program reads them.
enum class FeatureType : int {
    Region = 0,
    Polyline = 1,
    Symbol = 2,
    Mixed = 3,
    Unknown = 4,
    Text = 5,
    Null = 6, // a row without an object
    MultiPoint = 7,
    Collection = 8,
};

using PointList = QList<Point>;

struct GeometryData {
    FeatureType Type = FeatureType::Null;
    // Region: rings (outer rings and holes) in stored order, each normally closed (last = first).
    // Polyline: sections. MultiPoint: one part holding the points.
    QList<PointList> Parts;
    // Symbol and text anchor; for texts the point the text is placed at.
    Point Anchor;
    // Text objects: the text, its height in map units (fixed at creation), its angle in degrees
    // counter-clockwise from east, and its justification code.
    QString Caption;
    double TextHeight = 0.0;
    double TextAngle = 0.0;
    int TextPosition = 0;
    // Polylines drawn as a smooth curve.
    bool Smooth = false;
    // Collection: its region, polyline and multipoint members, in that order, each present at most once.
    QList<GeometryData> Members;

    bool IsEmpty() const
    {
        if (Type == FeatureType::Null)
            return true;
        if (Type == FeatureType::Symbol || Type == FeatureType::Text)
            return false;
        if (Type == FeatureType::Collection)
            return Members.isEmpty();
        for (const PointList& p : Parts)
            if (!p.isEmpty())
                return false;
        return true;
    }

    // Extent of every stored point (the anchor for symbols and texts; texts get their box elsewhere).
    Rectangle PointBounds() const;

    friend bool operator==(const GeometryData&, const GeometryData&) = default;
};

} // namespace engine
