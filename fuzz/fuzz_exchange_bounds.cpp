// The plan window of an exchange file (IN4, cadastral XML, JSON, CSV, TXT; the first byte picks the
// kind, the rest is the file): any bytes give a finite, non-empty window, and the projection text
// states exactly that window.
#include "core/tables/ExchangeExtents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vm-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vm-fuzz-XXXXXX"));
    static const char* const kinds[] = {".in4", ".xml", ".json", ".csv", ".txt", ".IN4", ".dat"};
    if (size == 0)
        return 0;
    const QString path = dir.filePath(QStringLiteral("exchange") + QLatin1String(kinds[data[0] % 7]));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    engine::Rectangle r;
    BoundsOfExchangeFile(path, r);
    for (double v : {r.XMin, r.YMin, r.XMax, r.YMax})
        if (!std::isfinite(v))
            std::abort();
    if (!(r.XMin < r.XMax) || !(r.YMin < r.YMax))
        std::abort();
    QString text;
    PlanCoordSysOfExchangeFile(path, text);
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 6 || parts[0] != QLatin1String("0") || parts[1] != QLatin1String("7"))
        std::abort();
    const double stated[] = {parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble(),
                             parts[5].toDouble()};
    if (stated[0] != r.XMin || stated[1] != r.YMin || stated[2] != r.XMax || stated[3] != r.YMax)
        std::abort();
    return 0;
}
