// Connect strings and queries of remote layers: any text either gives a source or throws
// MapEngineError (never a crash or hang); a message scrubbed by the source never holds its
// password; a query either names one table or none.
#include "engine/MapEngineError.h"
#include "engine/storage/RemoteSource.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* kit : {"ODBC", "ORAINET"}) {
        try {
            const engine::RemoteSource s =
                engine::RemoteSource::FromLayerInfo(QString::fromLatin1(kit), text);
            const QString shown = s.Scrub(QStringLiteral("ошибка: ") + s.OpenName());
            if (s.OpenName().size() > 3 && shown.contains(s.OpenName()))
                std::abort();
        } catch (const engine::MapEngineError&) {
        }
    }
    if (const auto ref = engine::RemoteSource::TableOfQuery(text)) {
        if (ref->Table.isEmpty())
            std::abort();
        (void)engine::RemoteSource::LayerNamesFor(*ref);
    }
    return 0;
}
