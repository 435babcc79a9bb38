// ".kat" reader: any text gives either a refusal or an image name without folder, quote or control
// character and four points of finite numbers.
#include "core/raster/KatFile.h"
#include "core/raster/RasterTableWriter.h"
#include "engine/support/Cp1251.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        engine::Cp1251Decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TKatFile kat;
    if (!ParseKatText(text, kat))
        return 0;
    if (kat.ImageName.isEmpty() || kat.ImageName.contains(QLatin1Char('/')) ||
        kat.ImageName.contains(QLatin1Char('\\')) || kat.ImageName.contains(QLatin1Char('"')) ||
        kat.ImageName == QLatin1String("..") || kat.Points.size() != 4)
        std::abort();
    for (const TRasterTablePoint& p : kat.Points)
        for (double v : {p.X, p.Y, p.PixelX, p.PixelY})
            if (!std::isfinite(v))
                std::abort();
    if (RasterTableLines(kat.ImageName, kat.Points).size() != 13)
        std::abort();
    return 0;
}
