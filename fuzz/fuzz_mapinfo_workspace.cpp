// The MapInfo ".wor" reader over any bytes, with openers that only record their calls: table
// declarations, MAP FROM lists and the SET MAP clauses. A window number only ever grows. The same
// bytes are also read as the import of old projects reads them: the table list alone, with a file
// check that only records its calls.
#include "WorkspaceFuzzWindow.h"
#include "core/base/Messages.h"
#include "documents/MapInfoTables.h"
#include "documents/MapInfoWorkspaceReader.h"
#include "documents/WorkspaceFormat.h"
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
    // Every declaration is checked once, in order, and each listed file ends in ".tab"; half of the
    // files exist, the missing ones are passed over.
    QStringList checked;
    QList<MapInfoTableFile> tables;
    const bool read = ReadMapInfoTables(
        ReadWorkspaceLines(bytes), QStringLiteral("/nonexistent/fuzz"), tables,
        [](const QString& Missing, QString&) {
            if (Missing.isEmpty())
                std::abort();
            return int(mrIgnore);
        },
        [&checked](const QString& File) {
            checked << File;
            return checked.size() % 2 ? File : QString();
        });
    if (!read || tables.size() != (checked.size() + 1) / 2)
        std::abort();
    for (const MapInfoTableFile& t : std::as_const(tables))
        if (!t.File.endsWith(QStringLiteral(".tab"), Qt::CaseInsensitive))
            std::abort();
    return 0;
}
