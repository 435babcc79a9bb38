/*
 * Packs text as length-prefixed cp1251 bytes, narrows doubles to 32 bits and throws a broken
 * stream's stored error on behalf of the cursor.
 */
#include "exchange/dmf/file/DmfBytes.h"

#include "engine/support/Cp1251.h"
#include "exchange/dmf/file/EDmfError.h"

#include <cmath>
#include <limits>

void DmfCursor::throwStreamError() const
{
    throw EDmfError(StreamError);
}

namespace dmfout {

void ShortText(QByteArray& B, const QString& Text)
{
    const QByteArray bytes = engine::Cp1251Encode(Text).left(255);
    U8(B, std::uint8_t(bytes.size()));
    B.append(bytes);
}

void LongText(QByteArray& B, const QString& Text)
{
    const QByteArray bytes = engine::Cp1251Encode(Text);
    const qsizetype n = std::min<qsizetype>(bytes.size(), std::numeric_limits<std::int32_t>::max());
    U8(B, std::uint8_t(std::min<qsizetype>(n, 255)));
    // A text of exactly 255 bytes takes the int32 too, since 255 in the length byte announces it:
    // 300 bytes give 255, then 300.
    if (n >= 255)
        I32(B, std::int32_t(n));
    B.append(bytes.constData(), n);
}

std::int32_t RoundToInt(double Value)
{
    if (std::isnan(Value))
        return 0;
    const double r = std::nearbyint(Value);
    // Compared before the cast, because converting an out-of-range double to int32 is undefined.
    if (r >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

} // namespace dmfout
