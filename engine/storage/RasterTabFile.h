// The text of a MapInfo raster table (".tab" with Type "RASTER"): the image it names, its
// "CoordSys" clause, "Units", control points "(X,Y) (PixelX,PixelY) Label "..."" and
// "RasterStyle n v" lines. GDAL cannot read such a table, so the engine and the program read it here.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace engine {

struct RasterControlPoint {
    QString Label;
    double X = 0.0, Y = 0.0; // map coordinates in the table's system
    int PixelX = 0, PixelY = 0;
};

class RasterTabFile {
public:
    // Image path of the last "File" line (completed with the table's folder when it names none),
    // empty when there is none.
    QString ImageFile;
    // The clause after the word "CoordSys" (empty when there is none).
    QString CoordSysClause;
    // The unit name of the "Units" line, quotes removed (empty when there is none).
    QString Units;
    // Control points that parse, in table order (others are skipped).
    QList<RasterControlPoint> Points;
    // RasterStyle code -> value (4: transparency on when 1; 7: transparent colour, BGR as int).
    QMap<int, qint64> Styles;
    bool HasTypeRaster = false;
    bool HasFileLine = false;

    // Reads the lines of a table (CP1251). False with a Russian reason when the file cannot be read.
    static bool Read(const QString& tabPath, RasterTabFile& out, QString& error);
    static RasterTabFile Parse(const QStringList& lines, const QString& tabPath);
    // Whether a .tab file declares Type "RASTER" in its definition (only the head is read).
    static bool IsRasterTable(const QString& tabPath);

    // One control point: Coords "(X,Y) (PixelX,PixelY)", Label the text after the word Label (a
    // trailing comma and one quote at each end removed). X and Y must be plain decimals, the pixel
    // numbers plain integers within the int range; false otherwise.
    static bool ParseControlPoint(const QString& coords, const QString& label, RasterControlPoint& out);
    // The image name of a "File" line (from the sixth character, trimmed, one quote removed at each
    // end, "\" read as "/"), completed with the table's folder when it names none.
    static QString ImagePathOfLine(const QString& line, const QString& tabPath);

    bool TransparencyOn() const { return Styles.value(4, 0) == 1; }
    bool HasTransparentColour() const { return Styles.contains(7); }
    qint32 TransparentColour() const { return static_cast<qint32>(Styles.value(7, 0)); }
};

} // namespace engine
