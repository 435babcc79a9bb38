// The 80-bit extended real of DMF files (x87 layout, 10 bytes little-endian: a 64-bit mantissa with
// its integer bit explicit, then 15 bits of exponent biased by 16383 and the sign bit), kept as its
// raw bytes so that a value read from a file is written back bit for bit.
//
// Decisions:
// - The conversions are our own integer arithmetic: nothing relies on `long double` being the x87
//   format.
// - ToDouble rounds to the nearest double (ties to even); a value beyond the double range gives an
//   infinity of its sign. Patterns that are no ordinary number (NaN, infinities, denormals,
//   pseudo-denormals, unnormals, pseudo-NaNs) give NaN; they keep their bytes all the same.
// - FromDouble is exact (every double is an extended value); a NaN becomes the quiet NaN of the x87
//   with the double's payload, an infinity the extended infinity.
// - FromDecimal gives the extended value nearest to a decimal text (ties to even), so that a constant
//   written in decimal (the separator -2684354.56) gets the bytes a native extended literal has.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstring>

struct TExtended {
    std::array<std::uint8_t, 10> Bytes{};

    static TExtended FromDouble(double Value);
    // The nearest extended value of a decimal number ("-2684354.56", "1.5E-3"); false in Ok (and
    // zero) when the text is no number. Up to 40 significant digits are taken exactly, further
    // digits count only as "more than nothing" for the rounding.
    static TExtended FromDecimal(const QByteArray& Text, bool* Ok = nullptr);
    // Ten bytes from raw memory.
    static TExtended FromBytes(const char* Data)
    {
        TExtended result;
        std::memcpy(result.Bytes.data(), Data, 10);
        return result;
    }

    double ToDouble() const;

    std::uint64_t Mantissa() const
    {
        std::uint64_t m; // the format and the machines we build for are little-endian
        std::memcpy(&m, Bytes.data(), 8);
        return m;
    }
    std::uint16_t SignExponent() const { return std::uint16_t(Bytes[8] | (Bytes[9] << 8)); }
    bool operator==(const TExtended& Other) const { return Bytes == Other.Bytes; }
    bool operator!=(const TExtended& Other) const { return Bytes != Other.Bytes; }
};
