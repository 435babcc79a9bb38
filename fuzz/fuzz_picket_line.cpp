// Picket first-line parser (".csv" and ".txt", picked by the first byte): a line gives a point of
// finite numbers or none, and the reader of a file's first line stops at its line end.
#include "core/tables/PicketFiles.h"
#include "engine/support/Cp1251.h"

#include "FuzzPieces.h"

#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TPicketFileKind kind = data[0] % 2 ? TPicketFileKind::Txt : TPicketFileKind::Csv;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    double x = 0, y = 0;
    if (ParsePicketLine(engine::Cp1251Decode(bytes), kind, x, y) && (!std::isfinite(x) || !std::isfinite(y)))
        std::abort();
    const QString path = FuzzScratchDir().filePath(QStringLiteral("pickets.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    const QString first = ReadPicketFirstLine(path);
    if (first.contains(QLatin1Char('\n')) || first.contains(QLatin1Char('\r')) ||
        first.size() >= PicketLineMaxBytes)
        std::abort();
    if (ParsePicketLine(first, kind, x, y) && (!std::isfinite(x) || !std::isfinite(y)))
        std::abort();
    return 0;
}
