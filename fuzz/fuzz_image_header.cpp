// The pixel size of an image from the bytes of its beginning (the first byte picks the extension):
// any bytes give either no size (0 x 0) or a size of at least one pixel each way, never a crash or a
// read beyond the bytes given.
#include "core/raster/ImageSize.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kinds[] = {".png", ".gif", ".jpg", ".jpeg", ".jpe",
                                        ".sid", ".ecw", ".jp2", ".bmp"};
    if (size == 0)
        return 0;
    const QString ext = QLatin1String(kinds[data[0] % 9]);
    // A copy of exactly the bytes given, so that the address checker sees any read past them.
    const QByteArray header(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    int width = -1;
    int height = -1;
    const bool ok = ImageSizeFromHeader(ext, header, width, height);
    if (ok ? (width < 1 || height < 1) : (width != 0 || height != 0))
        std::abort();
    return 0;
}
