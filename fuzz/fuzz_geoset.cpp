// Geoset reader: arbitrary file text through the parser (tables are not opened).
#include "engine/Geoset.h"
#include "engine/MapEngineError.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const engine::Geoset g = engine::Geoset::Parse(bytes, QStringLiteral("/tmp/geoset"));
        for (const engine::GeosetTable& t : g.Tables)
            (void)t.Path.size();
    } catch (const engine::MapEngineError&) {
        // Refused input is the expected outcome for most inputs.
    }
    return 0;
}
