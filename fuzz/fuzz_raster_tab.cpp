// Raster table reader: arbitrary table text through the line parser, the registration and the
// rewrite of the transparency lines.
#include "core/coords/Projections.h"
#include "core/raster/RasterRegistration.h"
#include "core/raster/RasterTable.h"
#include "documents/RasterTransparency.h"
#include "engine/support/Cp1251.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = [] {
        ReadProjectionCatalogueText(QStringLiteral("\"--- План ---\"\r\n\"План (м)\", 0, 7\r\n"
                                                   "\"--- Земля ---\"\r\n"
                                                   "\"UTM 33N\", 8, 104, 7, 33, 0, 0.9996, 500000, 0\r\n"));
        return true;
    }();
    (void)loaded;
    const QString text =
        engine::Cp1251Decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QString image;
    TRastrPoints points;
    mxProjection projection;
    ReadRasterTableLines(lines, QStringLiteral("/tmp/raster.tab"), image, points, projection);
    // Rewriting with what was read keeps the state: the last lines decide, the rewrite has one each.
    const TRasterTransparency read = ReadRasterTransparency(lines);
    const TRasterTransparency again = ReadRasterTransparency(WriteRasterTransparency(lines, read));
    if (again.On != read.On || (read.On && again.Color != read.Color))
        __builtin_trap();
    TMapRect corners;
    const int w = size > 0 ? data[0] * 37 : 100, h = size > 1 ? data[1] * 29 : 100;
    if (RegisterRasterPoints(points, w, h, corners) == 0)
        (void)RasterRotation(corners);
    return 0;
}
