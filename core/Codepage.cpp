/*
 * Converts between Windows-1251 bytes and QString by table lookup. The first conversion builds
 * both tables, and later calls share them without changing them. Decoding indexes one table by
 * byte; encoding and the test for encodability index the other by UTF-16 unit, where 0 needs
 * special care because it marks a missing byte.
 */
#include "core/Codepage.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

// Both directions as tables, built once through iconv: a call then costs one lookup per character.
struct Cp1251Tables {
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 65536> fromUnicode{}; // 0 = no byte (except for U+0000 itself)

    Cp1251Tables()
    {
        iconv_t cd = iconv_open("UTF-16LE", "CP1251");
        for (int b = 0; b < 256; ++b) {
            char16_t unit = char16_t(b); // undefined bytes keep their own value
            if (cd != iconv_t(-1)) {
                char in = char(b);
                char out[4];
                char* inPtr = &in;
                char* outPtr = out;
                size_t inLeft = 1;
                size_t outLeft = sizeof out;
                // Accepted only when exactly one UTF-16 unit came out, low byte first: 0xC0 gives
                // the bytes 10 04, hence U+0410.
                if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 2)
                    unit = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
                // Resets the converter, so a byte that failed cannot affect the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            } else if (b >= 0xC0) {
                unit = char16_t(0x0410 + (b - 0xC0)); // letters А..я, if iconv is ever missing
            }
            toUnicode[b] = unit;
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
        // Going down lets the lowest byte win if two share a character. Byte 0 is left out, since
        // its entry would look like a missing one.
        for (int b = 255; b >= 1; --b)
            fromUnicode[toUnicode[b]] = uchar(b);
    }
};

const Cp1251Tables& tables()
{
    // Built on first use; the language guarantees a single initialisation even with several
    // threads.
    static const Cp1251Tables t;
    return t;
}

} // namespace

QString Cp1251Decode(const char* Data, qsizetype Size)
{
    const auto& map = tables().toUnicode;
    QString result(Size, Qt::Uninitialized);
    QChar* out = result.data();
    // Fills every character of the uninitialised string. The cast matters where char is signed:
    // 0xC0 would otherwise become a negative index.
    for (qsizetype i = 0; i < Size; ++i)
        out[i] = QChar(map[uchar(Data[i])]);
    return result;
}

QString Cp1251Decode(const QByteArray& Bytes)
{
    return Cp1251Decode(Bytes.constData(), Bytes.size());
}

QByteArray Cp1251Encode(const QString& Text)
{
    const auto& map = tables().fromUnicode;
    QByteArray result;
    result.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = Text.at(i).unicode();
        // Handled before the lookup, where 0 would turn it into "?".
        if (u == 0) {
            result.append('\0');
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(Text.at(i + 1).unicode()))
            ++i; // one character beyond the BMP: one "?"
        const unsigned char b = QChar::isSurrogate(u) ? 0 : map[u];
        result.append(b ? char(b) : '?');
    }
    return result;
}

// Follows the encoder's rules: U+0000 passes, surrogates do not, and empty text gives true.
bool Cp1251CanEncode(const QString& Text)
{
    const auto& map = tables().fromUnicode;
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        if (u != 0 && (QChar::isSurrogate(u) || map[u] == 0))
            return false;
    }
    return true;
}
