/*
 * Reads and rewrites the transparency lines of a raster's table file, working on a list of text
 * lines. The order of use is to load the lines, take the current value from them, build a new list
 * with the changed value and save that. The two middle steps do not touch the disk, so the file
 * changes only in WriteRasterTableFileLines.
 */
#include "documents/RasterTransparency.h"

#include "core/base/Messages.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString TransparencyKey = QStringLiteral("RasterStyle 4");
const QString ColorKey = QStringLiteral("RasterStyle 7");

QString thirdWord(const QString& Line)
{
    // In "  RasterStyle 4 1" the words are RasterStyle, 4 and 1, so the key takes up two of them
    // and the value is the third.
    const QStringList words =
        Line.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.size() > 2 ? words[2] : QString();
}

} // namespace

TRasterTransparency ReadRasterTransparency(const QStringList& Lines)
{
    TRasterTransparency value;
    for (const QString& line : Lines) {
        if (line.contains(TransparencyKey)) {
            value.On = thirdWord(line) == QStringLiteral("1");
        } else if (line.contains(ColorKey)) {
            bool ok = false;
            const qint32 colour = thirdWord(line).toInt(&ok);
            value.Color = ok ? colour : 0;
        }
    }
    return value;
}

QStringList WriteRasterTransparency(const QStringList& Lines, const TRasterTransparency& Value)
{
    QStringList result;
    for (const QString& line : Lines)
        if (!line.contains(TransparencyKey) && !line.contains(ColorKey))
            result << line;
    // When off, neither line is written, so the colour is not kept and reads back as 0.
    if (Value.On) {
        result << QStringLiteral("  RasterStyle 4 1");
        result << QStringLiteral("  RasterStyle 7 ") + QString::number(Value.Color);
    }
    return result;
}

QStringList ReadRasterTableFileLines(const QString& TabFile)
{
    QFile file(TabFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // CRLF stands first in the pattern so that it counts as one line end, not two.
    QStringList lines = engine::Cp1251Decode(bytes.constData(), bytes.size())
                            .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The line end after the last line makes no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteRasterTableFileLines(const QString& TabFile, const QStringList& Lines)
{
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray encoded = engine::Cp1251Encode(text);
    QSaveFile out(TabFile);
    // QSaveFile replaces the old file only in commit, so a short write or an earlier failure
    // leaves the table as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(encoded) != encoded.size() || !out.commit()) {
        LastMessage = QStringLiteral("Ошибка открытия файла \"") + TabFile + QStringLiteral("\" для записи.");
        return false;
    }
    return true;
}
