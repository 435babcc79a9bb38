/*
 * Turns foreign coordinate texts into X, Y pairs of strings and back, without converting or
 * checking a number. A file is decoded, split into lines and handed to the reader of its format;
 * clipboard text has a splitter of its own with looser rules.
 */
#include "construction/CoordinateTexts.h"

#include "engine/support/Cp1251.h"

#include <QFile>

// Empty lines are kept because ReadKorPoints tells X from Y by line position: "a", CR LF, CR LF,
// "b" gives "a", "", "b".
QStringList CoordTextLines(const QString& Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << Text.mid(start, i - start);
        // CR LF is one line end; without the skip its LF would add an empty line and shift the KOR
        // parity.
        if (c == QLatin1Char('\r') && i + 1 < n && Text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << Text.mid(start);
    return lines;
}

QList<TCoordText> ReadKorPoints(const QStringList& Lines)
{
    QList<TCoordText> points;
    QString x;
    bool haveX = false;
    for (qsizetype i = 2; i < Lines.size(); ++i) {
        const QString& line = Lines.at(i);
        if (line.isEmpty())
            continue;
        // Index 2 is line 3, an X line.
        if (i % 2 == 0) {
            x = line;
            haveX = true;
        } else if (haveX) {
            // X stays valid after use: with "10", "20", "", "30" from index 2 on, the points are
            // (10, 20) and (10, 30).
            points.append({x, line});
        }
    }
    return points;
}

QList<TCoordText> ReadNamedXYPoints(const QStringList& Lines)
{
    QList<TCoordText> points;
    for (const QString& line : Lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        TCoordText p;
        p.X = fields.size() > 1 ? fields.at(1).trimmed() : QStringLiteral("");
        p.Y = fields.size() > 2 ? fields.at(2).trimmed() : QStringLiteral("");
        points.append(p);
    }
    return points;
}

bool ReadCoordFile(const QString& Path, TCoordFileFormat Format, QList<TCoordText>& Points)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = CoordTextLines(engine::Cp1251Decode(f.readAll()));
    // readAll returns only bytes, so a failed read shows up in error() alone. Points is assigned
    // after this check and keeps its old content on failure.
    if (f.error() != QFileDevice::NoError)
        return false;
    Points = Format == TCoordFileFormat::Kor ? ReadKorPoints(lines) : ReadNamedXYPoints(lines);
    return true;
}

QString CoordPointsToClipboard(const QList<TCoordText>& Points)
{
    QStringList lines;
    for (const TCoordText& p : Points)
        lines << p.X + QLatin1Char(',') + p.Y;
    return lines.join(QStringLiteral("\r\n"));
}

// For example "1; 2", CR LF, "3" gives (1, 2) and a point with X "3" and a null Y.
QList<TCoordText> ClipboardToCoordPoints(const QString& Text)
{
    QString text = Text;
    text.remove(QLatin1Char('\n'));
    QList<TCoordText> points;
    for (QString line : text.split(QLatin1Char('\r'))) {
        line.replace(QLatin1Char(';'), QLatin1Char(','));
        line.remove(QLatin1Char(' '));
        line.remove(QLatin1Char('\t'));
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        TCoordText p;
        p.X = fields.at(0);
        if (fields.size() > 1)
            p.Y = fields.at(1);
        points.append(p);
    }
    return points;
}
