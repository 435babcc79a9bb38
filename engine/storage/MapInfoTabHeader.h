// Small readers of the parts of a MapInfo table that GDAL does not report: the native field
// types and index flags of the .tab (or .mif) header, the coordinate bounds of the .map header,
// the record count of the .dat; and the patch that gives a table just written by GDAL the field
// types GDAL cannot create (SmallInt, Logical).
#pragma once

#include "engine/geometry/GridPoint.h"
#include "engine/geometry/Rectangle.h"
#include "engine/storage/TableStorage.h"

#include <QList>
#include <QString>
#include <optional>

namespace engine {

class MapInfoTabHeader {
public:
    struct NativeField {
        QString Name;     // as declared, quotes removed (Windows-1251 unless the header says UTF-8)
        QString TypeWord; // "Char", "Integer", "SmallInt", "Decimal", "Float", "Date", "Logical"...
        int Width = 0;
        int Decimals = 0;
        bool Indexed = false;
    };

    // Field declarations of a .tab ("Fields n") or .mif ("Columns n") header, in order: only the
    // lines the count announces, never what follows them (a metadata block); empty when the header
    // cannot be read or has no such section.
    static QList<NativeField> ReadFields(const QString& path);
    static QList<NativeField> ParseFields(const QByteArray& header);

    // The charset a .tab or .mif header declares ("WindowsCyrillic", "UTF-8", ...); empty when
    // the header declares none.
    static QByteArray ReadCharset(const QString& path);
    // Gives a table just written by GDAL the declared charset `charset` (its bytes already are in
    // it) and, where `names` is not empty, the field names of the .tab header (raw bytes, in
    // order): GDAL cannot name fields in a charset it does not know. Throws MapEngineError when
    // the header is not as expected.
    static void SetCharset(const QString& tabPath, const QByteArray& charset,
                           const QList<QByteArray>& names = {});

    // The coordinate range that the table's integer grid covers, from the .map header.
    static std::optional<Rectangle> ReadMapBounds(const QString& mapPath);
    // How the .map stores coordinates as integers (see CoordGrid). Only the usual layout GDAL
    // writes (origin in the north-east quadrant); nullopt for any other or an unreadable header.
    using MapGrid = CoordGrid;
    static std::optional<MapGrid> ReadMapGrid(const QString& mapPath);
    // The projection type number of the .map header (0 NonEarth, 1 longitude/latitude, ...);
    // nullopt when the header cannot be read.
    static std::optional<int> ReadMapProjection(const QString& mapPath);
    // The record count of a .dat header (deleted records included) and how many records the
    // file's size leaves room for (one cut short at the end counts); nullopt when the header
    // cannot be read.
    struct DatRecords {
        qint64 Claimed = 0;
        qint64 Room = 0;
    };
    static std::optional<DatRecords> ReadDatRecords(const QString& datPath);

    // Gives the fields of a table just written by GDAL their native types where GDAL had to
    // create a stand-in: SmallInt (written as Integer, records shrunk to two bytes) and Logical
    // (written as Char (1)). Throws MapEngineError when the files are not as expected.
    static void PatchNewTable(const QString& tabPath, const QList<FieldDef>& fields);

    // The file beside a table with the same base name and the given extension, found ignoring
    // case (tables come from Windows folders); the lower-case name when none exists yet.
    static QString Companion(const QString& tablePath, const QString& extension);
};

} // namespace engine
