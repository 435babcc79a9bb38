// Symbol-fill presets: one line of topofill.dat taken apart as the fill dialog does (fields,
// numbers, style text) and joined again.
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "documents/TopoFillPresets.h"
#include "engine/support/Cp1251.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line =
        engine::Cp1251Decode(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<TTopoFillPreset> preset = SplitTopoFillPreset(line, TopoFillFileSeparator);
    // A refused line ends the run here, so the steps below see only presets the splitter accepted.
    if (!preset)
        return 0;
    (void)TopoFillNumber(preset->Scale);
    (void)TopoFillNumber(preset->StepX);
    (void)TopoFillNumber(preset->StepY);
    // A std::exception from the style conversion ends only this step; the join check below still
    // runs for the same preset.
    try {
        const engine::Style style = TextToStyle(preset->StyleText, engine::Style());
        QString text;
        (void)StyleToText(style, StylePartAll, text);
    } catch (const std::exception&) {
    }
    const QString joined = JoinTopoFillPreset(*preset, TopoFillFileSeparator);
    // Only the success of the second split is tested, not that its fields equal the first ones;
    // the trap stops the process so the fuzzer keeps the input.
    if (!SplitTopoFillPreset(joined, TopoFillFileSeparator))
        __builtin_trap();
    return 0;
}
