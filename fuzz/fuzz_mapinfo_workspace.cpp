// The MapInfo ".wor" reader over any bytes, with openers that only record their calls: table
// declarations, MAP FROM lists and the SET MAP clauses. A window number only ever grows.
#include "WorkspaceFuzzWindow.h"
#include "documents/MapInfoWorkspaceReader.h"
#include "engine/MapEngineError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkspaceSetup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int asked = 1; asked <= 2; ++asked) {
        FuzzWorkspaceWindow window;
        int number = asked;
        try {
            ReadMapInfoWorkspaceBytes(window, bytes, QStringLiteral("/nonexistent/fuzz/map.wor"), number);
        } catch (const std::exception&) {
        }
        if (number < asked)
            std::abort();
        for (const auto& call : window.Opened)
            if (!call.File.endsWith(QStringLiteral(".tab"), Qt::CaseInsensitive))
                std::abort();
    }
    return 0;
}
