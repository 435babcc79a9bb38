// The preset files topofill.dat (seven fields a line) and changecoordsys.dat (four): any bytes read
// without a crash, and every line taken is one line of the file with at least its fields.
#include "core/base/PresetFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vm-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vm-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("topofill.dat"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    for (int fields : {7, 4}) {
        for (const QString& line : LoadPresetFile(path, fields)) {
            if (line.isEmpty() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
                std::abort();
            if (line.split(QStringLiteral(" ** ")).size() < fields)
                std::abort();
        }
    }
    return 0;
}
