// Style-text reader: any text either reads or is refused with the engine's error, never reads past its
// values, and a style that reads writes a text that reads back to the same text.
#include "core/settings/StyleText.h"
#include "engine/MapEngineError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const engine::Style base;
    for (int part : {-1, 0, 1, 2, 3}) {
        engine::Style read;
        try {
            TextToStylePart(text, part, &base, read);
        } catch (const engine::MapEngineError&) {
            continue;
        }
        QString written;
        if (!StyleToText(read, -1, written))
            std::abort(); // a name read from the text cannot hold ","
        engine::Style again;
        try {
            TextToStyle(written, &base, again);
        } catch (const engine::MapEngineError&) {
            std::abort(); // what the writer gives, the reader takes
        }
        QString rewritten;
        if (!StyleToText(again, -1, rewritten) || rewritten != written || !(again == read))
            std::abort();
    }
    return 0;
}
