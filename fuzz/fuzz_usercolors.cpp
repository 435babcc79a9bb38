// usercolors.dat reader: any bytes must read without a crash into sixteen colours, each a colour of the
// program (no bits above the 24 of red, green and blue), and what is written from them must read back
// to the same colours and the same bytes.
#include "core/gui/UserColors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TUserColors colours = ReadUserColorsText(bytes);
    for (qint32 c : colours)
        if (c < 0 || c > 0xFFFFFF)
            std::abort();
    const QByteArray written = UserColorsText(colours);
    if (ReadUserColorsText(written) != colours)
        std::abort();
    if (UserColorsText(ReadUserColorsText(written)) != written)
        std::abort();
    return 0;
}
