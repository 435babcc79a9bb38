// Geocontainer reader: arbitrary bytes as a ".gdc" file's header and level headers.
#include "core/raster/GeoContainer.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TGeoContainer container;
    QString reason;
    if (container.ReadStructure(buffer, buffer.size(), reason)) {
        // Every level the reader accepts lies inside the data.
        for (int i = 1; i <= container.LevelCount(); ++i) {
            const TGeoContainer::Level& lv = container.LevelAt(i);
            const qint64 rows = (qint64(lv.Width) * 3 + 3) / 4 * 4 * lv.Height;
            if (lv.PixelDataPos + rows > static_cast<qint64>(size) || lv.InfoHeader.size() > 44)
                __builtin_trap();
        }
    }
    return 0;
}
