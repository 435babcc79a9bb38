// Style palette entries (customstyles.ini values): any text splits into its three fields without a
// crash, its style either reads or is refused with the engine's error, and a read entry written back
// reads to the same fields.
#include "documents/StylePaletteEntry.h"
#include "engine/MapEngineError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TStylePaletteEntry entry = TStylePaletteEntry::FromText(text);
    if (entry.Kind.contains(QLatin1Char('|')) || entry.StyleText.contains(QLatin1Char('|')) ||
        entry.Caption.contains(QLatin1Char('|')))
        std::abort();
    const int part = entry.Part();
    if (part < 0 || part > 4)
        std::abort();
    try {
        (void)entry.BuildStyle(engine::Style());
    } catch (const engine::MapEngineError&) {
    }
    const TStylePaletteEntry again = TStylePaletteEntry::FromText(entry.ToText());
    if (again.Kind != entry.Kind || again.StyleText != entry.StyleText || again.Caption != entry.Caption)
        std::abort();
    return 0;
}
