// The reader of cs2cs's output with ParseDmsText: any bytes read; two points come only from two lines
// whose angles parse, each a finite value within what the degree, minute and second texts allow, and
// a refusal names its reason.
#include "snapshot/Cs2csConversion.h"
#include "snapshot/PublicMapRoutines.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<TLonLat> points;
    QString reason;
    if (ReadCs2csOutput(bytes, 2, points, reason)) {
        if (points.size() != 2 || !reason.isEmpty())
            std::abort();
        for (const TLonLat& p : points)
            if (!std::isfinite(p.Lat) || !std::isfinite(p.Lon))
                std::abort();
    } else if (reason.isEmpty()) {
        std::abort();
    }
    // A parsed angle text is a number of 13 decimals, or nothing.
    const QString degrees = ParseDmsText(QString::fromLatin1(bytes));
    if (!degrees.isEmpty()) {
        bool ok = false;
        degrees.toDouble(&ok);
        if (!ok || degrees.section(QLatin1Char('.'), 1).size() != 13)
            std::abort();
    }
    return 0;
}
