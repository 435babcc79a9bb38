/*
 * Turns the text of a raster table into an image path, control points and a projection, and finds
 * the geocontainer that belongs to its image. ReadRasterTable decodes the file and splits it into
 * lines, the engine's parser takes them apart, and ReadRasterTableLines checks the result and
 * reports the first thing that is missing. Failure travels as a text, an empty one meaning
 * success, and ReadRasterTable shows it to the user.
 */
#include "core/raster/RasterTable.h"

#include "core/base/Messages.h"
#include "engine/storage/RasterTabFile.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// CR LF comes first in the pattern, so a Windows line end counts as one break: "a\r\nb" gives two
// pieces, not three. Text that ends in a line end gives an empty last piece.
QStringList splitLines(const QString& Text)
{
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return Text.split(re);
}

mxRastrPoint fromEngine(const engine::RasterControlPoint& c)
{
    mxRastrPoint p;
    p.Label = c.Label;
    p.X = c.X;
    p.Y = c.Y;
    p.PixelX = c.PixelX;
    p.PixelY = c.PixelY;
    return p;
}

} // namespace

bool ParseRasterControlPoint(const QString& Coords, const QString& Label, TRastrPoints& Points)
{
    engine::RasterControlPoint c;
    if (!engine::RasterTabFile::ParseControlPoint(Coords, Label, c))
        return false;
    Points.append(fromEngine(c));
    return true;
}

QString RasterTableImagePath(const QString& Line, const QString& TabFile)
{
    return engine::RasterTabFile::ImagePathOfLine(Line, TabFile);
}

QString GeoContainerFileOf(const QString& ImageFile)
{
    const QFileInfo fi(ImageFile);
    const QString suffix = fi.suffix();
    QString base = ImageFile;
    // The suffix is only the part after the last dot, and the dot goes with it: "map.v2.tif" loses
    // four characters and becomes "map.v2.gdc". A name without a suffix just gains ".gdc".
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".gdc");
}

QString ReadRasterTableLines(const QStringList& Lines, const QString& TabFile, QString& ImageFile,
                             TRastrPoints& Points, mxProjection& Projection)
{
    const engine::RasterTabFile table = engine::RasterTabFile::Parse(Lines, TabFile);
    // Points are appended before any check, so a call that reports an error can still have changed
    // the caller's list.
    for (const engine::RasterControlPoint& c : table.Points)
        Points.append(fromEngine(c));
    const QString& clause = table.CoordSysClause;
    if (!table.HasFileLine)
        return OperationErrorText(QStringLiteral("Поиск названия файла растра в файле"),
                                  QStringLiteral("Строка File не найдена."));
    ImageFile = table.ImageFile;
    if (clause.isEmpty())
        return OperationErrorText(QStringLiteral("Поиск системы координат в файле"),
                                  QStringLiteral("Строка CoordSys не найдена."));
    if (!ProjectionFromClause(clause, Projection))
        return OperationErrorText(
            QStringLiteral("Поиск системы координат в файле"),
            QStringLiteral("Проекция найдена, но неопредена в файле MAPINFOW.PRJ. Ошибка применения "
                           "проекции.\rПроекция: ") +
                clause);
    // The count is that of the whole list, entries passed in by the caller included, so an empty
    // list is needed to test this table alone.
    if (Points.size() < 3)
        return OperationErrorText(QStringLiteral("Поиск координат в файле"),
                                  QStringLiteral("Найдено координат менее 3-х."));
    return QString();
}

bool ReadRasterTable(const QString& TabFile, QString& ImageFile, TRastrPoints& Points,
                     mxProjection& Projection)
{
    QFile f(TabFile);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowOperationError(QStringLiteral("Загрузка файла таблицы"), f.errorString());
        return false;
    }
    const QStringList lines = splitLines(engine::Cp1251Decode(f.readAll()));
    const QString error = ReadRasterTableLines(lines, TabFile, ImageFile, Points, Projection);
    if (!error.isEmpty()) {
        ShowError(QStringLiteral("Ошибка"), error);
        return false;
    }
    return true;
}

bool TabHasGeoContainer(const QString& TabFile)
{
    QFile f(TabFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QString& raw : splitLines(engine::Cp1251Decode(f.readAll()))) {
        QString line = raw;
        // Leading blanks go first because the tests below, and the image name taken from a fixed
        // position, count from the keyword.
        while (!line.isEmpty() && line.front().isSpace())
            line.remove(0, 1);
        if (line.startsWith(u'!'))
            continue;
        if (line.left(4).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
            const QString image = RasterTableImagePath(line, TabFile);
            return !image.isEmpty() && QFileInfo(GeoContainerFileOf(image)).isFile();
        }
    }
    return false;
}
