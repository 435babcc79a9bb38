// The sheet-table reader of "Сетка по планшетам": any bytes give either an outline of finite
// corners in order or a reason, never an exception or a crash.
#include "core/base/Messages.h"
#include "webmaps/sheets/SheetRegistration.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TSheetTableOutline outline;
    LastMessage.clear();
    if (ReadSheetTableText(bytes, QStringLiteral("t.tab"), outline)) {
        if (!std::isfinite(outline.MinX) || !std::isfinite(outline.MaxY) || outline.MinX > outline.MaxX ||
            outline.MinY > outline.MaxY)
            std::abort();
    } else if (LastMessage.isEmpty()) {
        std::abort();
    }
    return 0;
}
