// Little-endian reading and writing of the DMF file's fields: a cursor over a block of bytes that
// never reads outside it, and appenders that build records in a memory buffer.
#pragma once

#include "exchange/dmf/model/TExtended.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

// A read position in a block of bytes. Reads past the end fail (or, when the block is the readable
// start of a stream that broke, throw the stream's error: the file's own error comes before any
// judgement on the bytes that could not be had).
class DmfCursor {
public:
    DmfCursor(const char* Data, qint64 Size) : Data_(Data), Size_(Size) {}

    qint64 Pos = 0;
    qint64 Size() const { return Size_; }
    const char* At(qint64 Offset) const { return Data_ + Offset; }
    qint64 Remaining() const { return Pos >= Size_ ? 0 : Size_ - Pos; }
    // True when Count bytes (0 <= Count) can be read at Pos.
    bool Has(qint64 Count) const
    {
        if (Count >= 0 && Count <= Remaining())
            return true;
        if (!StreamError.isEmpty())
            throwStreamError();
        return false;
    }

    static std::int32_t I32(const char* P)
    {
        std::uint32_t v;
        std::memcpy(&v, P, 4);
        return std::int32_t(v); // the format and the machines we build for are little-endian
    }
    static float F32(const char* P)
    {
        float v;
        std::memcpy(&v, P, 4);
        return v;
    }
    static std::uint8_t U8(const char* P) { return std::uint8_t(*P); }

    // The error of the stream these bytes came from, when it broke before its end.
    QString StreamError;

private:
    [[noreturn]] void throwStreamError() const;
    const char* Data_;
    qint64 Size_;
};

namespace dmfout {

inline void U8(QByteArray& B, std::uint8_t V)
{
    B.append(char(V));
}
inline void I32(QByteArray& B, std::int32_t V)
{
    char bytes[4];
    std::memcpy(bytes, &V, 4);
    B.append(bytes, 4);
}
inline void F32(QByteArray& B, float V)
{
    char bytes[4];
    std::memcpy(bytes, &V, 4);
    B.append(bytes, 4);
}
inline void Ext(QByteArray& B, const TExtended& V)
{
    B.append(reinterpret_cast<const char*>(V.Bytes.data()), 10);
}
inline void Zeros(QByteArray& B, int Count)
{
    B.append(Count, '\0');
}
inline void PatchI32(QByteArray& B, qsizetype At, std::int32_t V)
{
    std::memcpy(B.data() + At, &V, 4);
}
// One length byte and at most 255 bytes.
void ShortText(QByteArray& B, const QString& Text);
// One length byte, and when it is 255 the whole length as int32; then the bytes.
void LongText(QByteArray& B, const QString& Text);
// Rounded to the nearest integer, halves to even, clamped to 32 bits (NaN gives 0).
std::int32_t RoundToInt(double Value);

} // namespace dmfout

static_assert(sizeof(float) == 4);
