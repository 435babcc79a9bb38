/*
 * Reads a raster table file, whose text lines yield the image path, the control points and the
 * projection. ReadRasterTable loads and decodes the file and shows any error, while
 * ReadRasterTableLines does the scan and returns the error as text, empty on success.
 * TabHasGeoContainer is a separate, shorter scan that finds the image and looks for a .gdc file of
 * the same base name beside it.
 */
#include "core/RasterTable.h"

#include "core/Codepage.h"
#include "core/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Removes at most one character at each end, and treats the ends separately, so a missing partner
// is tolerated.
QString stripOne(QString S, QChar First, QChar Last)
{
    if (S.startsWith(First))
        S.remove(0, 1);
    if (S.endsWith(Last))
        S.chop(1);
    return S;
}

// Accepts 5, -5.25, 5. and .5, but no exponent, plus sign or leading blank.
bool isDecimalText(const QString& S)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(S).hasMatch();
}

bool isIntegerText(const QString& S)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+$"));
    return re.match(S).hasMatch();
}

// Splits at the first comma; a second one stays in B and then fails the number checks.
bool splitPair(const QString& Pair, QString& A, QString& B)
{
    const qsizetype at = Pair.indexOf(u',');
    if (at < 0)
        return false;
    A = Pair.left(at);
    B = Pair.mid(at + 1);
    return true;
}

QStringList splitLines(const QString& Text)
{
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return Text.split(re);
}

} // namespace

// Adds one point from Coords such as (10.5,20) (3,4), where the first blank separates the world
// pair from the pixel pair. Returns false and leaves Points untouched when a part does not parse.
bool ParseRasterControlPoint(const QString& Coords, const QString& Label, TRastrPoints& Points)
{
    const qsizetype blank = Coords.indexOf(u' ');
    if (blank < 0)
        return false;
    const QString world = stripOne(Coords.left(blank), u'(', u')');
    const QString pixel = stripOne(Coords.mid(blank + 1), u'(', u')');
    QString label = Label;
    // The comma ending the line goes first, otherwise the closing quote would not be the last
    // character.
    if (label.endsWith(u','))
        label.chop(1);
    label = stripOne(label, u'"', u'"');
    QString xs, ys, pxs, pys;
    if (!splitPair(world, xs, ys) || !splitPair(pixel, pxs, pys))
        return false;
    if (!isDecimalText(xs) || !isDecimalText(ys) || !isIntegerText(pxs) || !isIntegerText(pys))
        return false;
    bool okX = false, okY = false;
    mxRastrPoint p;
    p.Label = label;
    p.X = xs.toDouble();
    p.Y = ys.toDouble();
    p.PixelX = pxs.toInt(&okX);
    p.PixelY = pys.toInt(&okY);
    if (!okX || !okY) // beyond the integer range
        return false;
    Points.append(p);
    return true;
}

// Skips five characters, the keyword and its blank, so File "a.tif" gives a.tif, placed in the
// folder of TabFile. A name that contains a slash or backslash is not joined to that folder.
QString RasterTableImagePath(const QString& Line, const QString& TabFile)
{
    QString name = stripOne(Line.mid(5).trimmed(), u'"', u'"');
    name.replace(u'\\', u'/');
    if (!name.isEmpty() && !name.contains(u'/'))
        name = QFileInfo(TabFile).absolutePath() + u'/' + name;
    return name;
}

// Swaps the last suffix: for map.tif it drops 3 + 1 characters and returns map.gdc. Without a
// suffix the ending is just added.
QString GeoContainerFileOf(const QString& ImageFile)
{
    const QFileInfo fi(ImageFile);
    const QString suffix = fi.suffix();
    QString base = ImageFile;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".gdc");
}

QString ReadRasterTableLines(const QStringList& Lines, const QString& TabFile, QString& ImageFile,
                             TRastrPoints& Points, mxProjection& Projection)
{
    QString image, clause;
    for (const QString& raw : Lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("File"), Qt::CaseInsensitive)) {
            image = line; // a later line replaces an earlier one
        } else if (line.startsWith(QStringLiteral("CoordSys"), Qt::CaseInsensitive)) {
            clause = line.mid(9).trimmed();
        } else if (line.startsWith(u'(')) {
            const qsizetype at = line.indexOf(QStringLiteral("Label"), 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            ParseRasterControlPoint(line.left(at).trimmed(), line.mid(at + 6).trimmed(), Points);
        }
    }
    if (image.isEmpty())
        return OperationErrorText(QStringLiteral("Поиск названия файла растра в файле"),
                                  QStringLiteral("Строка File не найдена."));
    // Set before the remaining checks, so ImageFile and Points may have changed even when an error
    // is returned.
    ImageFile = RasterTableImagePath(image, TabFile);
    if (clause.isEmpty())
        return OperationErrorText(QStringLiteral("Поиск системы координат в файле"),
                                  QStringLiteral("Строка CoordSys не найдена."));
    if (!ProjectionFromClause(clause, Projection))
        return OperationErrorText(
            QStringLiteral("Поиск системы координат в файле"),
            QStringLiteral("Проекция найдена, но неопредена в файле MAPINFOW.PRJ. Ошибка применения "
                           "проекции.\rПроекция: ") +
                clause);
    // Points is appended to and not cleared, so entries passed in by the caller count towards the
    // three.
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
    const QStringList lines = splitLines(Cp1251Decode(f.readAll()));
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
    for (const QString& raw : splitLines(Cp1251Decode(f.readAll()))) {
        QString line = raw;
        while (!line.isEmpty() && line.front().isSpace())
            line.remove(0, 1);
        if (line.startsWith(u'!'))
            continue;
        // Here the first File line decides, whereas ReadRasterTableLines keeps the last.
        if (line.left(4).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
            const QString image = RasterTableImagePath(line, TabFile);
            return !image.isEmpty() && QFileInfo(GeoContainerFileOf(image)).isFile();
        }
    }
    return false;
}
