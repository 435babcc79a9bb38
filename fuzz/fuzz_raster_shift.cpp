// Control-point shift of a raster table: arbitrary table text and a move vector from the input.
// Every line that is not a control-point line, and every line end, must come back unchanged.
#include "core/raster/RasterControlShift.h"
#include "engine/support/Cp1251.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double dx = 0, dy = 0;
    if (size >= 2 * sizeof(double)) {
        std::memcpy(&dx, data, sizeof(double));
        std::memcpy(&dy, data + sizeof(double), sizeof(double));
        data += 2 * sizeof(double);
        size -= 2 * sizeof(double);
    }
    const QString text =
        engine::Cp1251Decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool changed = false;
    const QString shifted = ShiftRasterControlText(text, dx, dy, changed);
    if (!changed && shifted != text)
        std::abort();
    if (shifted.count(QLatin1Char('\r')) != text.count(QLatin1Char('\r')) ||
        shifted.count(QLatin1Char('\n')) != text.count(QLatin1Char('\n')))
        std::abort();
    return 0;
}
