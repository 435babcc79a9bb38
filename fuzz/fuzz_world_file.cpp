// World-file reader: any text gives either a refusal or four finite values, and the table written
// from them is the 13 lines whose control points the engine's raster-table parser reads back.
#include "core/raster/RasterTableWriter.h"
#include "core/raster/WorldFile.h"
#include "engine/storage/RasterTabFile.h"
#include "engine/support/Cp1251.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        engine::Cp1251Decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TWorldFile world;
    if (!ParseWorldFileText(text, world))
        return 0;
    for (double v : {world.A, world.E, world.C, world.F})
        if (!std::isfinite(v))
            std::abort();
    const int w = size > 0 ? data[0] * 131 : 1, h = size > 1 ? data[1] * 97 : 1;
    TRasterTablePoints points;
    if (!WorldFileControlPoints(world, w, h, points))
        return 0;
    const QStringList lines = RasterTableLines(QStringLiteral("plan.tif"), points);
    if (lines.size() != 13)
        std::abort();
    const engine::RasterTabFile table = engine::RasterTabFile::Parse(lines, QStringLiteral("/tmp/plan.tab"));
    if (!table.HasFileLine || table.CoordSysClause.isEmpty())
        std::abort();
    return 0;
}
