/*
 * Turns the text of a raster table into a RasterTabFile. Read loads and decodes the file, splits
 * it into lines and gives them to Parse, which picks a branch by how the line starts and leaves
 * control points and image names to their own helpers. Lines it does not know or cannot parse are
 * skipped, so the caller has to check that the parts it needs are there. IsRasterTable is a
 * shorter path that looks only for the Type line.
 */
#include "engine/storage/RasterTabFile.h"

#include "engine/support/Cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace engine {

namespace {

// The ends are treated independently, so a text with a quote at one end only loses that one. A
// lone quote becomes empty at the first step and the second finds nothing.
QString stripOne(QString s, QChar first, QChar last)
{
    if (s.startsWith(first))
        s.remove(0, 1);
    if (s.endsWith(last))
        s.chop(1);
    return s;
}

bool isDecimalText(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(s).hasMatch();
}

bool isIntegerText(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+$"));
    return re.match(s).hasMatch();
}

// Cuts at the first comma: "1,2,3" gives "1" and "2,3", and the number tests of the caller then
// refuse the second part. Without a comma a and b stay untouched.
bool splitPair(const QString& pair, QString& a, QString& b)
{
    const qsizetype at = pair.indexOf(u',');
    if (at < 0)
        return false;
    a = pair.left(at);
    b = pair.mid(at + 1);
    return true;
}

QStringList splitLines(const QString& text)
{
    // "\r\n" stands first among the alternatives so that it counts as one break; otherwise an
    // empty line would appear between lines.
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return text.split(re);
}

bool startsWithWord(const QString& line, const char* word)
{
    return line.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

} // namespace

bool RasterTabFile::ParseControlPoint(const QString& coords, const QString& label, RasterControlPoint& out)
{
    // The first blank separates the two pairs, so neither pair may hold one. "(30.5,50.25)
    // (120,40)" gives "30.5,50.25" and "120,40", while "(10, 20) (1,2)" is cut after "10," and
    // fails the number test.
    const qsizetype blank = coords.indexOf(u' ');
    if (blank < 0)
        return false;
    const QString world = stripOne(coords.left(blank), u'(', u')');
    const QString pixel = stripOne(coords.mid(blank + 1), u'(', u')');
    QString text = label;
    // The comma goes first, because it stands after the closing quote and would keep stripOne from
    // finding it.
    if (text.endsWith(u','))
        text.chop(1);
    text = stripOne(text, u'"', u'"');
    QString xs, ys, pxs, pys;
    if (!splitPair(world, xs, ys) || !splitPair(pixel, pxs, pys))
        return false;
    if (!isDecimalText(xs) || !isDecimalText(ys) || !isIntegerText(pxs) || !isIntegerText(pys))
        return false;
    bool okX = false, okY = false;
    RasterControlPoint p;
    p.Label = text;
    p.X = xs.toDouble();
    p.Y = ys.toDouble();
    p.PixelX = pxs.toInt(&okX);
    p.PixelY = pys.toInt(&okY);
    if (!okX || !okY) // beyond the integer range
        return false;
    // Written only once the whole point is accepted; on failure `out` keeps its old content.
    out = p;
    return true;
}

// For a table in C:/data, the line File "map.jpg" gives C:/data/map.jpg.
QString RasterTabFile::ImagePathOfLine(const QString& line, const QString& tabPath)
{
    QString name = stripOne(line.mid(5).trimmed(), u'"', u'"');
    // Done before the folder test, so that "img\map.jpg" counts as naming a folder. A name with a
    // slash is kept as written.
    name.replace(u'\\', u'/');
    if (!name.isEmpty() && !name.contains(u'/'))
        name = QFileInfo(tabPath).absolutePath() + u'/' + name;
    return name;
}

RasterTabFile RasterTabFile::Parse(const QStringList& lines, const QString& tabPath)
{
    RasterTabFile t;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (startsWithWord(line, "File")) {
            t.HasFileLine = true;
            t.ImageFile = ImagePathOfLine(line, tabPath); // a later line replaces an earlier one
        } else if (startsWithWord(line, "CoordSys")) {
            // Skips the eight letters of the word and the separator after it.
            t.CoordSysClause = line.mid(9).trimmed();
        } else if (startsWithWord(line, "Units")) {
            t.Units = stripOne(line.mid(5).trimmed(), u'"', u'"');
        } else if (startsWithWord(line, "RasterStyle")) {
            // simplified() folds tabs and repeated blanks into single ones, so "  7   255" splits
            // into exactly "7" and "255". The value is used only if both are whole numbers; a
            // repeated code replaces the earlier value.
            const QStringList w = line.mid(11).simplified().split(u' ');
            bool okCode = false, okValue = false;
            if (w.size() >= 2) {
                const int code = w[0].toInt(&okCode);
                const qint64 value = w[1].toLongLong(&okValue);
                if (okCode && okValue)
                    t.Styles.insert(code, value);
            }
        } else if (startsWithWord(line, "Type")) {
            const QString kind = stripOne(line.mid(4).trimmed(), u'"', u'"');
            if (kind.compare(QLatin1String("RASTER"), Qt::CaseInsensitive) == 0)
                t.HasTypeRaster = true;
        } else if (line.startsWith(u'(')) {
            // The line is cut at the word Label: what precedes it holds the two pairs, and at + 6
            // skips its five letters and the separator. A point without the word is not taken.
            const qsizetype at = line.indexOf(QStringLiteral("Label"), 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            RasterControlPoint p;
            if (ParseControlPoint(line.left(at).trimmed(), line.mid(at + 6).trimmed(), p))
                t.Points.append(p);
        }
    }
    return t;
}

bool RasterTabFile::Read(const QString& tabPath, RasterTabFile& out, QString& error)
{
    QFile f(tabPath);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удается открыть файл «%1»: %2").arg(tabPath, f.errorString());
        return false;
    }
    // A raster table is a few lines long; anything far larger is not one.
    const QByteArray bytes = f.read(1 << 20);
    // True says only that the file could be read. Missing lines show up as empty fields and unset
    // flags in `out`.
    out = Parse(splitLines(Cp1251Decode(bytes)), tabPath);
    return true;
}

// The first Type line decides, and nothing but RASTER may follow the word on it. A file that
// cannot be opened counts as no raster table, without an error.
bool RasterTabFile::IsRasterTable(const QString& tabPath)
{
    QFile f(tabPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(64 * 1024);
    for (const QString& raw : splitLines(Cp1251Decode(head))) {
        const QString line = raw.trimmed();
        if (startsWithWord(line, "Type")) {
            const QString kind = stripOne(line.mid(4).trimmed(), u'"', u'"');
            return kind.compare(QLatin1String("RASTER"), Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

} // namespace engine
