// The IN4 reader without trimming feeding the index map into a table in memory: any bytes are read
// as IN4 files with the codes taken from the items and from the file names; every region made holds
// a ring of at least three points and codes no wider than their fields. The input is split at
// "\n--8<--\n" into the files of one run.
#include "FuzzPieces.h"
#include "core/base/Messages.h"
#include "engine/MapEngine.h"
#include "exchange/index/In4IndexMapRun.h"
#include "exchange/index/IndexMapTable.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    SilentMode = true;
    static engine::Map map;
    static const engine::CoordSys plan =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1e7, -1e7, 1e7, 1e7));
    map.SetNumericCoordSys(plan);
    engine::LayerInfo info(engine::LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("index"));
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    info.AddParameter(QStringLiteral("CoordSys"), plan);
    info.AddParameter(QStringLiteral("Fields"), IndexMapFields());
    engine::Layer& layer = map.Layers().Add(info, 1);
    {
        const QList<QByteArray> files =
            FuzzPieces(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        // The first byte chooses the file-name options.
        const unsigned char options = size > 0 ? data[0] : 0;
        TIn4IndexMapRun run(layer, map, engine::Style(), {bool(options & 1), bool(options & 2)});
        for (int i = 0; i < files.size(); ++i)
            (void)run.ImportBytes(files[i], QStringLiteral("/in/32208800000%1002.in4").arg(i + 1));
        run.Finish();
        for (const engine::Feature& f : layer.AllFeatures())
            if (f.Parts().Count() < 1 || f.Parts().Item(1).Count() < 3)
                __builtin_trap();
    }
    map.Layers().RemoveAll();
    return 0;
}
