/*
 * Translates between code-page bytes and UTF-16 units with two tables: a constant one for the
 * upper 128 bytes, read when decoding, and its inverse, built from it at the first encoding call
 * and shared read-only afterwards. Since the inverse comes from the same constants, a change to
 * kHigh reaches both directions. In the inverse a 0 means "no byte", so code that reads it must
 * tell U+0000 apart itself.
 */
#include "engine/support/Cp1251.h"

#include <array>

namespace engine {

namespace {

// Unicode of the bytes 0x80..0xFF.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The byte of every UTF-16 unit (0: none, except for U+0000 itself), made once.
const std::array<unsigned char, 65536>& byteOfUnit()
{
    static const auto table = [] {
        std::array<unsigned char, 65536> t{};
        for (int b = 1; b < 0x80; ++b)
            t[size_t(b)] = static_cast<unsigned char>(b);
        // Turns kHigh round: kHigh[64] is U+0410, so t[0x0410] becomes 0x80 + 64 = 0xC0.
        for (int k = 0; k < 128; ++k)
            t[kHigh[k]] = static_cast<unsigned char>(0x80 + k);
        return t;
    }();
    return table;
}

} // namespace

QChar Cp1251ToChar(unsigned char byte)
{
    return byte < 0x80 ? QChar(char16_t(byte)) : QChar(kHigh[byte - 0x80]);
}

int CharToCp1251(QChar ch)
{
    const char16_t u = ch.unicode();
    // Without this test U+0000 would find the table's 0 and be reported as lacking.
    if (u == 0)
        return 0;
    const unsigned char b = byteOfUnit()[u];
    return b != 0 ? int(b) : -1;
}

QString Cp1251Decode(const char* data, qsizetype size)
{
    if (data == nullptr || size <= 0)
        return {};
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < size; ++i)
        d[i] = Cp1251ToChar(static_cast<unsigned char>(data[i]));
    return out;
}

QString Cp1251Decode(const QByteArray& bytes)
{
    return Cp1251Decode(bytes.constData(), bytes.size());
}

QByteArray Cp1251Encode(const QString& text)
{
    const auto& table = byteOfUnit();
    const qsizetype n = text.size();
    QByteArray out(n, Qt::Uninitialized);
    qsizetype used = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // Only the index moves on: u is still the high surrogate, which has no byte, so the pair
        // gives its "?" below.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i; // one character outside the basic plane: one "?"
        const unsigned char b = table[u];
        out[used++] = b != 0 || u == 0 ? char(b) : '?';
    }
    // The buffer was sized at one byte per unit, and each pair used one less: "A" and a pair are 3
    // units but 2 bytes.
    out.truncate(used);
    return out;
}

bool Cp1251CanEncode(const QString& text)
{
    const auto& table = byteOfUnit();
    for (QChar c : text)
        if (c.unicode() != 0 && table[c.unicode()] == 0)
            return false;
    return true;
}

} // namespace engine
