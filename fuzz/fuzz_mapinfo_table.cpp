// Opens a MapInfo table made of arbitrary bytes and reads every row: it must end with rows or
// with MapEngineError, never with a crash. The input is split at "\n--8<--\n" into the files
// of a table: .tab, .map, .dat, .id and the side file .vmg (four or five pieces), or .mif and
// .mid (one or two pieces).
#include "FuzzPieces.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir d = FuzzScratchDir();

    const QList<QByteArray> p = FuzzPieces(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString path;
    if (p.size() >= 4) {
        path = d.filePath(QStringLiteral("t.tab"));
        put(path, p[0]);
        put(d.filePath(QStringLiteral("t.map")), p[1]);
        put(d.filePath(QStringLiteral("t.dat")), p[2]);
        put(d.filePath(QStringLiteral("t.id")), p[3]);
        if (p.size() >= 5)
            put(d.filePath(QStringLiteral("t.vmg")), p[4]);
    } else {
        path = d.filePath(QStringLiteral("t.mif"));
        put(path, p[0]);
        put(d.filePath(QStringLiteral("t.mid")), p.value(1));
    }
    try {
        auto table = engine::MapInfoTable::Open(path, false);
        engine::Record r;
        const int n = std::min(table->RowCount(), 100000);
        for (int key = 1; key <= n; ++key)
            table->ReadRow(key, r);
        (void)table->TableCoordSys().Clause();
    } catch (const engine::MapEngineError&) {
    }
    return 0;
}
