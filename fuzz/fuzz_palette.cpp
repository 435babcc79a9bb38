// palette.dat, the colours of new layers: any bytes read without a crash, and every colour taken is
// a whole number (a line "name value" whose value is an integer).
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/base/Strings.h"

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
    GlobalVar.Settings.AppDir = dir.path();
    {
        QFile f(dir.filePath(QStringLiteral("palette.dat")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    LoadPalette();
    for (const QString& colour : PaletteColours)
        if (!IsIntegerText(colour))
            std::abort();
    return 0;
}
