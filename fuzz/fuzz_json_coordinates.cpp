// JSON coordinate files: nlohmann's parser with the depth limit, JsonToText and the line scan of
// the coordinate import into an exchange import table in memory, and the same import read straight
// from the text. Any bytes give a tree or none, never a crash; every object made is a region or a
// point, and both ways make as many, except where an object names a member twice: the tree keeps the
// last of them, the file import reads every member as the file gives it.
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeImportTable.h"
#include "engine/MapEngine.h"
#include "exchange/json/JsonCoordinateStream.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/json/JsonText.h"

#include <QApplication>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Whether some object of a well-formed text names a member twice.
class DuplicateNames : public nlohmann::json_sax<nlohmann::json> {
public:
    bool Found = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        Names_.emplace_back();
        return true;
    }
    bool key(string_t& Name) override
    {
        if (!Names_.back().insert(Name).second)
            Found = true;
        return true;
    }
    bool end_object() override
    {
        Names_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    std::vector<std::set<std::string>> Names_;
};

} // namespace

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
    qsizetype fromLines = -1;
    try {
        const QList<engine::Feature> made =
            ImportJsonLines(lines, mode, layer, map, engine::Style(), engine::Style());
        if (mode == TJsonImportMode::Regions && made.size() > 1)
            __builtin_trap();
        fromLines = made.size();
    } catch (const engine::MapEngineError&) {
        // A point outside the table's bounds is the engine's refusal, reported as such.
    }
    // The file import reads the text straight, without the tree: the same objects, and a text is
    // JSON for it exactly when it gives a tree.
    const std::string utf8 = JsonUtf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const TJsonTextFacts facts = ScanJsonText(utf8);
    if ((facts.Kind == TJsonText::Sound) != parsed || (facts.Kind == TJsonText::Sound && facts.Mode != mode))
        __builtin_trap();
    map.Layers().RemoveAll();
    engine::Layer& again = map.Layers().Add(info, 1);
    try {
        std::optional<engine::Feature> last;
        const qsizetype fromText =
            parsed ? ImportJsonText(utf8, facts.Mode, again, map, engine::Style(), engine::Style(), last) : 0;
        DuplicateNames names;
        if (parsed)
            nlohmann::json::sax_parse(utf8, &names);
        if (fromLines >= 0 && fromText != fromLines && !names.Found)
            __builtin_trap();
    } catch (const engine::MapEngineError&) {
        if (fromLines >= 0)
            __builtin_trap();
    }
    map.Layers().RemoveAll();
    return 0;
}
