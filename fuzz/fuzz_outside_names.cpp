// Names from outside the program: a command line (arguments split at 0 bytes, any bytes) becomes
// absolute paths, travels to the running copy as "Open:" lines and arrives as the same paths; any
// bytes arriving on that channel read without a crash.
#include "app/mainwindow/FileOpener.h"
#include "app/mainwindow/ProgramMain.h"
#include "core/base/Files.h"
#include "engine/support/NativeFileName.h"
#include "platform/SingleInstance.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));

    // The channel's bytes as a peer may send them.
    QByteArray buffer = in;
    for (const QString& line : SingleInstance::TakeLines(buffer)) {
        if (line.isEmpty() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            std::abort();
        if (const auto path = FileOpener::OpenMacroPath(line)) {
            const QString decoded = DecodeFileName(*path);
            (void)FileExtLower(decoded);
            (void)ReadableFileName(decoded);
        }
    }
    if (buffer.contains('\n'))
        std::abort();

    // A command line.
    QStringList arguments;
    for (const QByteArray& argument : in.split('\0')) {
        const QString text = FileNameFromNative(argument);
        if (NativeFileName(text) != argument)
            std::abort();
        arguments << text;
    }
    const QStringList paths = ProgramMain::CommandLinePaths(arguments, QStringLiteral("/start/папка"));
    if (paths.size() != arguments.size())
        std::abort();
    const QStringList handed = ProgramMain::FilesToHandOver(paths);
    for (const QString& path : handed)
        if (!QDir::isAbsolutePath(path))
            std::abort();
    QByteArray wire = SingleInstance::OpenLines(handed, QStringLiteral("/elsewhere"));
    const QStringList lines = SingleInstance::TakeLines(wire);
    if (!wire.isEmpty() || lines.size() != handed.size())
        std::abort();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto path = FileOpener::OpenMacroPath(lines[i]);
        if (!path)
            std::abort();
        // A name with a line break travels in the stored form; one that is also not UTF-8 decodes
        // by what exists on this machine, so only the others must come back exactly.
        const bool stored = handed[i].contains(QLatin1Char('\n')) || handed[i].contains(QLatin1Char('\r'));
        if ((!stored || !HoldsRawBytes(handed[i])) && DecodeFileName(*path) != handed[i])
            std::abort();
    }
    return 0;
}
