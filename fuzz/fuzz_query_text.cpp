// Query-layer texts of workspaces: any text read for its keys, and its condition handed to the
// search language on a small layer; a refused condition is an exception, never a crash.
#include "FuzzApplication.h"
#include "core/base/Strings.h"
#include "engine/MapEngine.h"
#include "engine/support/Cp1251.h"


#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzApplication();
    static engine::Map map;
    static engine::Layer* plots = [] {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 10);
        fields.AddFloatField(QStringLiteral("area"));
        engine::LayerInfo info(engine::LayerInfo::Temporary);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("plots"));
        info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
        info.AddParameter(QStringLiteral("Fields"), fields);
        engine::Layer& l = map.Layers().Add(info, 1);
        engine::Points square;
        square.AddXY(0, 0);
        square.AddXY(10, 0);
        square.AddXY(10, 10);
        l.AddFeature(map.FeatureFactory().CreateRegion(square));
        return &l;
    }();
    const QString text =
        engine::Cp1251Decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* key : {"ИсходнаяТаблица", "Тип", "Имя", "Файл"})
        (void)ExtractKeyValue(text, QString::fromUtf8(key));
    try {
        (void)plots->Search(ExtractKeyValue(text, QStringLiteral("Запрос")));
    } catch (const std::exception&) {
    }
    return 0;
}
