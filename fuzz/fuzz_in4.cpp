// The IN4 reader feeding an import into an exchange import table in memory: any bytes are read as
// an IN4 file with every kind of block imported; a refused file is a message, never a crash, and the
// table keeps only whole objects. The input is split at "\n--8<--\n" into the files of one run.
#include "FuzzApplication.h"
#include "FuzzPieces.h"
#include "core/base/Messages.h"
#include "core/tables/ExchangeImportTable.h"
#include "engine/MapEngine.h"
#include "exchange/in4/In4ImportRun.h"


#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzApplication();
    // Messages go to LastMessage only.
    SilentMode = true;
    static engine::Map map;
    static const engine::CoordSys plan =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1e7, -1e7, 1e7, 1e7));
    map.SetNumericCoordSys(plan);
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("import"));
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("CoordSys"), plan);
    info.AddParameter(QStringLiteral("Fields"), ExchangeImportFields());
    engine::Layer& layer = map.Layers().Add(info, 1);
    {
        TIn4ImportRun run(layer, map, {true, true, true, true});
        const QList<QByteArray> files =
            FuzzPieces(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (int i = 0; i < files.size(); ++i)
            (void)run.ImportBytes(files[i], QStringLiteral("f%1.in4").arg(i + 1));
        run.Finish();
        for (const engine::Feature& f : layer.AllFeatures())
            if (f.Parts().Count() < 1 || f.Parts().Item(1).Count() < 2)
                __builtin_trap();
    }
    map.Layers().RemoveAll();
    return 0;
}
