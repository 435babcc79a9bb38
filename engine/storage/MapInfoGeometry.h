// Conversions between the engine's plain geometry and OGR geometries as GDAL's MapInfo driver
// reads and writes them, done directly on the OGR classes (no text round trips). A text's
// caption, angle, height and justification travel in its LABEL style (see Style).
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QByteArray>
#include <QString>
#include <memory>

class OGRGeometry;

namespace engine {

class MapInfoGeometry {
public:
    // The object stored in a row. `styleString` decides between a symbol and a text for points
    // (a LABEL tool makes a text, whose caption, angle, height and justification it carries).
    // Region parts come back closed (a part of n corners has n + 1 points, the last equal to
    // the first); polyline sections keep exactly their points. A null geometry gives type Null;
    // geometries MapInfo has no object for give type Unknown with their points where they have any.
    static GeometryData FromOgr(const OGRGeometry* geometry, const char* styleString);

    // The OGR geometry of an object: regions as a polygon or as a multipolygon of one ring per
    // polygon (so the rings keep their stored order), polylines as a line string or a multi line
    // string, symbols and texts as a point, multipoints as a multipoint, collections as a
    // geometry collection of their members. Null gives nullptr. Region parts are expected closed.
    // Throws MapEngineError for objects that cannot be written (an empty region or polyline).
    static std::unique_ptr<OGRGeometry> ToOgr(const GeometryData& g);

    // Region parts closed as the table stores them: a part whose last point differs from its
    // first gets the first point appended (members of a collection too). Polylines are untouched.
    static void CloseRegionParts(GeometryData& g);

    // True when a text's justification survives a MapInfo table: the table keeps only the
    // horizontal alignment, so only the positions level with the anchor point come back as given.
    static bool PositionSurvivesTable(int position);
};

} // namespace engine
