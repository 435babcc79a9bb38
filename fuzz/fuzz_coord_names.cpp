// "Name, X, Y" point lines: one point per non-blank line, values trimmed and free of separators.
#include "construction/CoordinateTexts.h"
#include "engine/support/Cp1251.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Decodes the input as Windows-1251, splits it into lines and checks the points read from them
// against a separate count of the non-blank lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = engine::Cp1251Decode(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = CoordTextLines(text);
    qsizetype filled = 0;
    // Lines "A,1,2", "  " and "B" count as 2, so two points are expected.
    for (const QString& line : lines)
        filled += line.trimmed().isEmpty() ? 0 : 1;
    const QList<TCoordText> points = ReadNamedXYPoints(lines);
    if (points.size() != filled)
        std::abort();
    for (const TCoordText& p : points)
        if (p.X.contains(QLatin1Char(',')) || p.Y.contains(QLatin1Char(',')) || p.X != p.X.trimmed() ||
            p.Y != p.Y.trimmed())
            std::abort();
    return 0;
}
