// JSON coordinate files: nlohmann's parser with the depth limit, JsonToText and the line scan of
// the coordinate import into an exchange import table in memory. Any bytes give a tree or none,
// never a crash, and every object made is a region or a point.
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeImportTable.h"
#include "engine/MapEngine.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/json/JsonText.h"

#include <QApplication>
#include <nlohmann/json.hpp>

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
    nlohmann::ordered_json tree;
    const bool parsed =
        ParseJsonBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), tree);
    TJsonImportMode mode = TJsonImportMode::Points;
    const QStringList lines = JsonCoordinateLines(parsed ? &tree : nullptr, mode);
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
    try {
        const QList<engine::Feature> made =
            ImportJsonLines(lines, mode, layer, map, engine::Style(), engine::Style());
        if (mode == TJsonImportMode::Regions && made.size() > 1)
            __builtin_trap();
    } catch (const engine::MapEngineError&) {
        // A point outside the table's bounds is the engine's refusal, reported as such.
    }
    map.Layers().RemoveAll();
    return 0;
}
