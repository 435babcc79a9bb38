// An image of arbitrary bytes opened as a raster layer (placed by its own tags or by a world file)
// and a window of it drawn: it must end with pixels or with MapEngineError, never a crash. The first
// byte picks the image kind; the rest is split at "\n--8<--\n" into the image and its world file.
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/storage/RasterImage.h"

#include <QByteArray>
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
    static const char* const kinds[][2] = {
        {".tif", ".tfw"}, {".png", ".pgw"}, {".jpg", ".jgw"}, {".bmp", ".bpw"}, {".gif", ".gfw"}};
    if (size == 0)
        return 0;
    QDir d(dir.path());
    for (const QString& name : d.entryList(QDir::Files))
        d.remove(name);
    const auto& kind = kinds[data[0] % 5];
    const QByteArray in(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const QByteArray cut("\n--8<--\n");
    const qsizetype at = in.indexOf(cut);
    const QString image = d.filePath(QStringLiteral("r") + QLatin1String(kind[0]));
    {
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(at < 0 ? in : in.left(at));
    }
    if (at >= 0) {
        QFile f(d.filePath(QStringLiteral("r") + QLatin1String(kind[1])));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(in.mid(at + cut.size()));
    }
    const engine::CoordSys plan = engine::CoordSys::NonEarth(
        engine::unit::Meter, engine::Rectangle(-10000000, -10000000, 10000000, 10000000));
    try {
        auto raster = engine::RasterImage::OpenImage(image, plan);
        if (raster->Width() <= 0 || raster->Height() <= 0)
            std::abort();
        (void)raster->Bounds();
        const QImage pixels = raster->Read(QRect(0, 0, raster->Width(), raster->Height()), QSize(64, 64));
        if (!pixels.isNull() && pixels.size() != QSize(64, 64))
            std::abort();
    } catch (const engine::MapEngineError&) {
    }
    return 0;
}
