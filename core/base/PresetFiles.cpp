#include "core/base/PresetFiles.h"

#include "core/base/Files.h"
#include "engine/support/Cp1251.h"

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
