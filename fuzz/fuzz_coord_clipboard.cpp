// The clipboard text of the recalculation dialog: values hold no separator, blank or line end, and
// what is written is read back as the same points.
#include "construction/CoordinateTexts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<TCoordText> points = ClipboardToCoordPoints(text);
    for (const TCoordText& p : points) {
        for (const QString& v : {p.X, p.Y})
            for (const QChar c : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char(' '), QLatin1Char('\t'),
                                  QLatin1Char('\r'), QLatin1Char('\n')})
                if (v.contains(c))
                    std::abort();
        if (p.X.isEmpty() && p.Y.isNull())
            std::abort();
    }
    // Points with both values read back unchanged.
    QList<TCoordText> whole;
    for (const TCoordText& p : points)
        if (!p.X.isEmpty() && !p.Y.isEmpty())
            whole.append(p);
    if (ClipboardToCoordPoints(CoordPointsToClipboard(whole)) != whole)
        std::abort();
    return 0;
}
