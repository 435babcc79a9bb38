// The ".gwp" reader: line splitting, value forms, layer, label, map, DMF and cadastre keys, the
// working-set lists, over any bytes, with openers that only record their calls. Each of the first
// three windows is read; a window number only ever grows.
#include "WorkspaceFuzzWindow.h"
#include "documents/WorkspaceReader.h"
#include "engine/MapEngineError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkspaceSetup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int asked = 1; asked <= 3; ++asked) {
        FuzzWorkspaceWindow window;
        int number = asked;
        try {
            ReadWorkspaceBytes(window, bytes, QStringLiteral("/nonexistent/fuzz/work.gwp"), number);
        } catch (const std::exception&) {
            // A refused value ends the reading, as the window reports it.
        }
        if (number < asked)
            std::abort();
    }
    for (const QString& line : ReadWorkspaceLines(bytes))
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();
    return 0;
}
