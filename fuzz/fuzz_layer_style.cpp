// Layer style texts of the division sets: any text applies without an exception escaping, and the
// text built from the settings it left applies to a fresh layer to the same text again.
#include "engine/Layer.h"
#include "webmaps/division/LayerStyleText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = engine::Layer::UserDraw(QStringLiteral("a"));
    ApplyLayerStyle(text, *first, nullptr);
    const QString written = LayerStyleText(LayerStyleValuesOf(*first));
    const auto second = engine::Layer::UserDraw(QStringLiteral("b"));
    ApplyLayerStyle(written, *second, nullptr);
    if (LayerStyleText(LayerStyleValuesOf(*second)) != written)
        std::abort();
    return 0;
}
