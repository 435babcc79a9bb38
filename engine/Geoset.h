// A geoset (".gsp"): the map control's own text file that lists a map's tables (file, visibility,
// zoom range, labels) and the map's projection, centre and zoom. Read here; Map::SetGeoSet opens it.
//
// Format (CP1251 text, any line ends): a "!GEOSET" line, "!VERSION ..." and other "!" lines, then
// "begin_metadata", lines `"\KEY\PATH" = "value"` and "end_metadata". Keys are compared ignoring
// case; unknown keys are skipped. Map keys: \GEOSET\NAME, \GEOSET\PROJECTION ("mapinfo:coordsys "
// followed by the projection numbers of an earth system, or by a CoordSys clause), \GEOSET\CENTER
// ("x,y" in that projection), \GEOSET\ZOOMLEVEL and \GEOSET\MAPUNIT (the unit of every zoom value).
// Table keys \TABLE\<n>\... (also written \GEOSET\TABLE\<n>\...): FILE (relative to the geoset's
// folder, "\" separators allowed), DESCRIPTION, ISVISIBLE, ZOOM\ISVISIBLE, ZOOM\MIN, ZOOM\MAX,
// AUTOLABEL, ISCOSMETIC, and LABEL\EXPRESSION (or LABEL\COLUMN), LABEL\ZOOM\ISVISIBLE,
// LABEL\ZOOM\MIN, LABEL\ZOOM\MAX, LABEL\OVERLAP, LABEL\DUPLICATES, LABEL\OFFSET, LABEL\PARALLEL,
// LABEL\LINE, LABEL\POSITION, LABEL\MAX, LABEL\PARTIALOBJECTS.
//
// Decisions:
// - Table n becomes layer n (1 = top); numbers may have gaps. Cosmetic entries are skipped.
// - A layer is named after its file's title, made unique with "_2", "_3", ...
// - Without \GEOSET\MAPUNIT the zoom values are taken in the map's own MapUnit.
// - Opening is all or nothing: every table is opened before the map is touched, so a table that
//   cannot be opened leaves the map's layers and view as they were.
// - The projection becomes both the display and the numeric system of the map.
#pragma once

#include "engine/LabelProperties.h"
#include "engine/coords/CoordSys.h"
#include "engine/geometry/Point.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace engine {

class Map;

struct GeosetTable {
    int Number = 0;
    QString File; // as written in the geoset
    QString Path; // the file on disk (relative names resolved against the geoset's folder)
    QString Description;
    bool Visible = true;
    bool ZoomLayer = false;
    double ZoomMin = 0.0, ZoomMax = 0.0; // in the geoset's map unit
    bool AutoLabel = false;
    bool Cosmetic = false;
    engine::LabelProperties Label; // label zoom values in the geoset's map unit
};

class Geoset {
public:
    // Reads a geoset file; throws MapEngineError (Russian text) for a missing or broken file.
    static Geoset Read(const QString& fileName);
    // Parses geoset text; `folder` resolves relative table files. Throws MapEngineError.
    static Geoset Parse(const QByteArray& bytes, const QString& folder);

    // Opens every table, then replaces the map's layers by them and sets the projection and view.
    // Throws MapEngineError with the map untouched when a table cannot be opened.
    void ApplyTo(Map& map) const;

    QString Name;
    QString Version;
    std::optional<engine::CoordSys> Projection;
    std::optional<engine::Point> Center;
    double ZoomLevel = 0.0;    // 0: not given
    int MapUnit = -1;          // -1: not given (the map's MapUnit)
    QList<GeosetTable> Tables; // in layer order, top first, cosmetic entries left out
};

} // namespace engine
