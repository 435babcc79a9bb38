// KOR coordinate files: the reader goes through the file once, gives no more points than there are
// Y lines, and every value is a whole line of the file.
#include "construction/CoordinateTexts.h"

#include "FuzzPieces.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzScratchDir().filePath(QStringLiteral("points.kor"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    QList<TCoordText> points;
    if (!ReadCoordFile(path, TCoordFileFormat::Kor, points))
        std::abort();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines = CoordTextLines(QString::fromLatin1(f.readAll()));
    if (points.size() > lines.size() / 2)
        std::abort();
    for (const TCoordText& p : points)
        if (p.X.isEmpty() || p.Y.isEmpty() || p.X.contains(QLatin1Char('\n')) ||
            p.Y.contains(QLatin1Char('\r')))
            std::abort();
    return 0;
}
