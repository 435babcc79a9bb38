// One settings value of the preset-layer list read into an item: any text read without a crash;
// an item taken has its five first fields, and written and read again it stays the same item.
#include "app/layerpanel/PresetLayers.h"
#include "engine/support/Cp1251.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString value = engine::Cp1251Decode(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TPreLayerInfo> item = PreLayerFromText(value);
    if (value.split(QStringLiteral(" ** ")).size() < 5) {
        if (item)
            std::abort();
        return 0;
    }
    if (!item)
        std::abort();
    (void)PreSetFromText(value);
    // The written form reads back into the same fields (a "*" in a field may join with the
    // separator, so such items are left out of this check).
    for (const QString& field :
         {item->Name, item->FileName, item->Description, item->ReadOnly, item->Labelled})
        if (field.contains(QLatin1Char('*')))
            return 0;
    const std::optional<TPreLayerInfo> again = PreLayerFromText(PreLayerToText(*item));
    if (!again || again->Name != item->Name || again->Description != item->Description ||
        again->OnToolbar != item->OnToolbar || again->IconIndex != item->IconIndex ||
        again->ReadOnly != item->ReadOnly || again->Labelled != item->Labelled)
        std::abort();
    return 0;
}
