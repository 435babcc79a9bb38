/*
 * Converts 80-bit extended numbers from and to double and from decimal text, without using a
 * native 80-bit type. Widening a double is exact; narrowing rounds to nearest, ties to even.
 * Decimal text becomes a big integer scaled by powers of five, while the powers of two go straight
 * into the exponent, so only the final cut to 64 bits rounds. Results are assembled by one helper
 * that lays out the ten bytes.
 */
#include "exchange/dmf/model/TExtended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int ExponentBias = 16383;
constexpr std::uint16_t MaxExponent = 0x7FFF;
// Unlike a double, the extended form stores the leading 1 of a normal number explicitly, as the
// top mantissa bit.
constexpr std::uint64_t IntegerBit = std::uint64_t(1) << 63;

// Lays the mantissa down lowest byte first, then the sign and exponent word. 1.0 has exponent
// 16383 and mantissa 2^63, so its last three bytes are 80 FF 3F.
TExtended make(bool Negative, std::uint16_t Exponent, std::uint64_t Mantissa)
{
    TExtended result;
    for (int i = 0; i < 8; ++i)
        result.Bytes[i] = std::uint8_t(Mantissa >> (8 * i));
    const std::uint16_t se = std::uint16_t(Exponent | (Negative ? 0x8000 : 0));
    result.Bytes[8] = std::uint8_t(se);
    result.Bytes[9] = std::uint8_t(se >> 8);
    return result;
}

// Rounds Mantissa >> Shift to the nearest integer, ties to even (Shift 1 to 64).
std::uint64_t roundShift(std::uint64_t Mantissa, int Shift, bool Sticky = false)
{
    // A 64-bit mantissa is less than half of 2^65, so from here on it rounds to 0.
    if (Shift >= 65)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case.
    const std::uint64_t kept = Shift == 64 ? 0 : Mantissa >> Shift;
    const std::uint64_t rest = Shift == 64 ? Mantissa : Mantissa & ((std::uint64_t(1) << Shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (Shift - 1);
    // On a tie the odd neighbour moves up: 5 >> 1 gives 2, 7 >> 1 gives 4.
    if (rest > half || (rest == half && (Sticky || (kept & 1))))
        return kept + 1;
    return kept;
}

// A non-negative big integer, 32-bit limbs, least significant first.
class BigUnsigned {
public:
    // Zero is the empty list, and the top limb is kept non-zero; bitLength and isZero rely on
    // that.
    explicit BigUnsigned(std::uint32_t Value = 0)
    {
        if (Value)
            Limbs_.push_back(Value);
    }
    bool isZero() const { return Limbs_.empty(); }
    void mulAdd(std::uint32_t Factor, std::uint32_t Add)
    {
        std::uint64_t carry = Add;
        for (std::uint32_t& limb : Limbs_) {
            // Cannot overflow: the largest limb times the largest factor plus a 32-bit carry still
            // fits 64 bits.
            const std::uint64_t v = std::uint64_t(limb) * Factor + carry;
            limb = std::uint32_t(v);
            carry = v >> 32;
        }
        if (carry)
            Limbs_.push_back(std::uint32_t(carry));
    }
    // Divides by Divisor; true when a remainder was left.
    bool divide(std::uint32_t Divisor)
    {
        std::uint64_t rem = 0;
        // Long division from the top limb down. rem stays below Divisor, so each quotient limb
        // fits 32 bits.
        for (std::size_t i = Limbs_.size(); i-- > 0;) {
            const std::uint64_t v = (rem << 32) | Limbs_[i];
            Limbs_[i] = std::uint32_t(v / Divisor);
            rem = v % Divisor;
        }
        trim();
        return rem != 0;
    }
    // Needs a non-zero value: zero limbs inserted into an empty list would break the rule about
    // the top limb.
    void shiftLeft(int Bits)
    {
        const int whole = Bits / 32;
        const int part = Bits % 32;
        // Skipped for whole limbs, since shifting a limb right by 32 would be undefined.
        if (part) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : Limbs_) {
                const std::uint32_t next = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = next;
            }
            if (carry)
                Limbs_.push_back(carry);
        }
        Limbs_.insert(Limbs_.begin(), std::size_t(whole), 0u);
    }
    int bitLength() const
    {
        if (Limbs_.empty())
            return 0;
        return int(Limbs_.size() - 1) * 32 + (32 - std::countl_zero(Limbs_.back()));
    }
    // The 64 bits from bit Low upward, and whether any bit below Low is set.
    std::uint64_t bitsFrom(int Low, bool& Below) const
    {
        std::uint64_t result = 0;
        for (int i = 0; i < 64; ++i)
            if (bit(Low + i))
                result |= std::uint64_t(1) << i;
        Below = false;
        for (int i = 0; i < Low && !Below; ++i)
            Below = bit(i);
        return result;
    }

private:
    bool bit(int Index) const
    {
        if (Index < 0)
            return false;
        const std::size_t limb = std::size_t(Index / 32);
        return limb < Limbs_.size() && ((Limbs_[limb] >> (Index % 32)) & 1u);
    }
    void trim()
    {
        while (!Limbs_.empty() && Limbs_.back() == 0)
            Limbs_.pop_back();
    }
    std::vector<std::uint32_t> Limbs_;
};

} // namespace

TExtended TExtended::FromDouble(double Value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(Value);
    const bool negative = bits >> 63;
    const int exponent = int((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (exponent == 0x7FF) {
        if (fraction == 0)
            return make(negative, MaxExponent, IntegerBit);
        // A NaN keeps its payload, moved up 11 bits, and bit 62 makes it quiet.
        return make(negative, MaxExponent, IntegerBit | (std::uint64_t(1) << 62) | (fraction << 11));
    }
    if (exponent == 0) {
        if (fraction == 0)
            return make(negative, 0, 0);
        // A subnormal double is an ordinary extended value: normalise it.
        std::uint64_t m = fraction << 11;
        // The smallest subnormal has fraction 1: m is 2^11, lead is 52, and the exponent becomes
        // -1022 - 52 = -1074.
        const int lead = std::countl_zero(m);
        m <<= lead;
        return make(negative, std::uint16_t(-1022 - lead + ExponentBias), m);
    }
    return make(negative, std::uint16_t(exponent - 1023 + ExponentBias), IntegerBit | (fraction << 11));
}

double TExtended::ToDouble() const
{
    const std::uint16_t se = SignExponent();
    const bool negative = se & 0x8000;
    const int exponent = se & MaxExponent;
    const std::uint64_t m = Mantissa();
    const double sign = negative ? -1.0 : 1.0;
    // Only a zero mantissa counts as zero here; an extended denormal gives NaN.
    if (exponent == 0)
        return m == 0 ? sign * 0.0 : std::numeric_limits<double>::quiet_NaN();
    // Infinity, NaN and a mantissa without its integer bit all give NaN. An infinite result comes
    // only from a finite value too large for a double.
    if (exponent == MaxExponent || !(m & IntegerBit))
        return std::numeric_limits<double>::quiet_NaN();
    int unbiased = exponent - ExponentBias; // the exponent of the integer bit
    if (unbiased > 1023)
        return sign * std::numeric_limits<double>::infinity();
    if (unbiased >= -1022) {
        std::uint64_t kept = roundShift(m, 11);
        // Rounding 53 one bits up gives 2^53, one bit too many; halving it loses nothing and
        // raises the exponent.
        if (kept >> 53) {
            kept >>= 1;
            ++unbiased;
            if (unbiased > 1023)
                return sign * std::numeric_limits<double>::infinity();
        }
        // The double's own fields: no library call for the common case.
        const std::uint64_t bits = (std::uint64_t(negative) << 63) | (std::uint64_t(unbiased + 1023) << 52) |
                                   (kept & ((std::uint64_t(1) << 52) - 1));
        return std::bit_cast<double>(bits);
    }
    // Below the normal range of doubles: a subnormal with fewer bits (or zero).
    const int shift = 11 + (-1022 - unbiased);
    const std::uint64_t kept = roundShift(m, shift);
    return sign * std::ldexp(double(kept), -1074);
}

// Ok may be null. Malformed text gives a default value with Ok false, while a number out of range
// still sets Ok and becomes infinity or zero with its sign.
TExtended TExtended::FromDecimal(const QByteArray& Text, bool* Ok)
{
    if (Ok)
        *Ok = false;
    const QByteArray t = Text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    QByteArray digits;
    int pointShift = 0;
    bool sawDigit = false;
    bool sticky = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        sawDigit = true;
        // Leading zeros are not stored but still move the point: "0.05" gives digits "5" and
        // pointShift -2.
        if (digits.isEmpty() && c == '0') {
            if (point)
                --pointShift;
            continue;
        }
        if (digits.size() < 40) {
            digits.append(c);
            if (point)
                --pointShift;
        } else {
            // Past 40 digits only two things matter: whether a dropped digit was non-zero, and,
            // before the point, the power of ten it stood for.
            sticky = sticky || c != '0';
            if (!point)
                ++pointShift;
        }
    }
    if (!sawDigit)
        return TExtended();
    long exponent10 = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            expNegative = t[i++] == '-';
        if (i >= t.size())
            return TExtended();
        // The cap keeps a long exponent text from overflowing.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            exponent10 = std::min(exponent10 * 10 + (t[i] - '0'), 100000L);
        if (expNegative)
            exponent10 = -exponent10;
    }
    if (i != t.size())
        return TExtended();
    if (Ok)
        *Ok = true;
    if (digits.isEmpty())
        return make(negative, 0, 0);
    exponent10 += pointShift;
    // The value lies below 10^magnitude and at least a tenth of that. Clear overflows and
    // underflows leave here, which bounds the loops below; the exact limits are tested at the end.
    const long magnitude = exponent10 + long(digits.size());
    if (magnitude > 4940)
        return make(negative, MaxExponent, IntegerBit);
    if (magnitude < -4960)
        return make(negative, 0, 0);

    BigUnsigned n;
    for (char c : digits)
        n.mulAdd(10, std::uint32_t(c - '0'));
    int binaryExponent = 0; // value = n * 2^binaryExponent (before the division below)
    if (exponent10 >= 0) {
        for (long k = 0; k < exponent10; ++k)
            n.mulAdd(5, 0);
        binaryExponent = int(exponent10);
    } else {
        // Each division by 5 costs about 2.32 bits, so 2.33 per step is enough. For 0.1, room is
        // 68 + 2 + 2 - 1 = 71, and 2^71 / 5 keeps 69 bits.
        const long fives = -exponent10;
        // Enough bits that the quotient keeps more than 64 of them.
        const int room = std::max(0, 68 + int(fives * 2.33) + 2 - n.bitLength());
        n.shiftLeft(room);
        // divide must stand first: with sticky on the left, the short circuit would skip the
        // remaining divisions.
        for (long k = 0; k < fives; ++k)
            sticky = n.divide(5) || sticky;
        binaryExponent = -room - int(fives);
    }
    const int length = n.bitLength();
    std::uint64_t mantissa = 0;
    if (length > 64) {
        const int low = length - 64;
        bool unused = false;
        mantissa = n.bitsFrom(low, unused);
        // The bit just below the kept ones decides; every bit under it (and the digits dropped
        // from the text) only breaks a tie.
        bool underRoundBit = false;
        const bool roundBit = n.bitsFrom(low - 1, underRoundBit) & 1;
        binaryExponent += low;
        if (roundBit && (underRoundBit || sticky || (mantissa & 1))) {
            ++mantissa;
            // A mantissa of all ones wraps to 0 when rounded up; it stands for 2^64, hence the
            // integer bit and one more in the exponent.
            if (mantissa == 0) {
                mantissa = IntegerBit;
                ++binaryExponent;
            }
        }
    } else {
        bool below = false;
        // Exact, as the short value is only moved up to bit 63: "1" has length 1, shifts by 63 and
        // ends with unbiased 0.
        mantissa = n.bitsFrom(0, below) << (64 - length);
        binaryExponent -= 64 - length;
        // An inexact quotient this short cannot occur: the division above keeps more than 64 bits.
    }
    const int unbiased = binaryExponent + 63;
    if (unbiased + ExponentBias >= MaxExponent)
        return make(negative, MaxExponent, IntegerBit);
    if (unbiased + ExponentBias <= 0)
        return make(negative, 0, 0);
    return make(negative, std::uint16_t(unbiased + ExponentBias), mantissa);
}
