/*
 * Stores a list of text lines as Windows-1251 bytes and loads it back, with a minimum field count
 * as the filter.
 */
#include "core/base/PresetFiles.h"

#include "core/base/Files.h"
#include "engine/support/Cp1251.h"

#include <QFile>

bool WritePresetFile(const QString& FileName, const QStringList& Lines)
{
    QByteArray bytes;
    for (const QString& line : Lines) {
        // A break inside a line would split the preset in two when read back.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            return false;
        bytes += engine::Cp1251Encode(line) + "\r\n";
    }
    return WriteWholeFile(FileName, bytes);
}

QStringList LoadPresetFile(const QString& FileName, int MinFields)
{
    QStringList lines;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QStringList all = engine::Cp1251Decode(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : all) {
        // Without the carriage return a blank CRLF line is truly empty and ends the list. The
        // empty piece behind the final line feed ends it the same way.
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            break;
        if (line.split(QStringLiteral(" ** ")).size() >= MinFields)
            lines << line;
    }
    return lines;
}
