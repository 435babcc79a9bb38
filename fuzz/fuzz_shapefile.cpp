// A shapefile of arbitrary bytes opened as the program opens one (in a plan system of its own, or
// by its .prj) and every row read: it must end with rows or with MapEngineError, never a crash. The
// input is split at "\n--8<--\n" into .shp, .shx, .dbf and .prj (missing pieces: no such file).
#include "FuzzPieces.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/storage/MapInfoTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir d = FuzzScratchDir();
    const QList<QByteArray> p = FuzzPieces(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const char* const exts[] = {".shp", ".shx", ".dbf", ".prj"};
    for (int i = 0; i < 4 && i < p.size(); ++i) {
        QFile f(d.filePath(QStringLiteral("s") + QLatin1String(exts[i])));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(p[i]);
    }
    const QString path = d.filePath(QStringLiteral("s.shp"));
    const engine::CoordSys plan = engine::CoordSys::NonEarth(
        engine::unit::Meter, engine::Rectangle(-10000000, -10000000, 10000000, 10000000));
    for (const bool own : {true, false}) {
        try {
            auto table = own ? engine::MapInfoTable::OpenShapefile(path, plan)
                             : engine::MapInfoTable::OpenShapefile(path);
            engine::Record r;
            const int n = std::min(table->RowCount(), 100000);
            for (int key = 1; key <= n; ++key)
                table->ReadRow(key, r);
            (void)table->TableCoordSys().Clause();
        } catch (const engine::MapEngineError&) {
        }
    }
    return 0;
}
