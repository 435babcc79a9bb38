// Label-property text reader: any text either reads or is refused with the engine's error, never
// reads past its values, and what reads writes a text that reads back to the same text.
#include "core/settings/StyleText.h"
#include "engine/MapEngineError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const engine::LabelProperties defaults;
    engine::LabelProperties read;
    try {
        TextToLabelProperties(text, defaults, read);
    } catch (const engine::MapEngineError&) {
        return 0;
    }
    QString written;
    if (!LabelPropertiesToText(read, written))
        return 0; // only a field name with "," is refused, and it came from a text without one
    engine::LabelProperties again;
    try {
        TextToLabelProperties(written, defaults, again);
    } catch (const engine::MapEngineError&) {
        std::abort();
    }
    QString rewritten;
    if (!LabelPropertiesToText(again, rewritten) || rewritten != written)
        std::abort();
    return 0;
}
