/*
 * Turns number texts into 32-bit integers and doubles, and cuts doubles down to 32 bits. The
 * QString forms convert to Latin-1 bytes and hand them to the pointer forms, which drop blanks at
 * both ends, check the grammar by hand and then take the value. A refused real leaves Value
 * untouched; a refused integer gives 0 with Ok false.
 */
#include "exchange/dmf/model/DmfText.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

void trim(const char*& Begin, const char*& End)
{
    while (Begin < End && isBlank(*Begin))
        ++Begin;
    while (End > Begin && isBlank(End[-1]))
        --End;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int DmfStrictInt(const char* Begin, const char* End, bool* Ok)
{
    *Ok = false;
    trim(Begin, End);
    bool negative = false;
    if (Begin < End && (*Begin == '-' || *Begin == '+'))
        negative = *Begin++ == '-';
    if (Begin == End)
        return 0;
    long long value = 0;
    for (const char* p = Begin; p < End; ++p) {
        if (!isDigit(*p))
            return 0;
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value cannot overflow however long the text is. 2147483648
        // itself passes here because with a minus it is the lowest int; without one the check
        // after the sign refuses it.
        if (value > 2147483648LL)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return 0;
    *Ok = true;
    return int(value);
}

int DmfStrictInt(const QString& Text, bool* Ok)
{
    const QByteArray latin = Text.toLatin1();
    return DmfStrictInt(latin.constData(), latin.constData() + latin.size(), Ok);
}

bool DmfParseReal(const char* Begin, const char* End, double& Value)
{
    trim(Begin, End);
    const char* p = Begin;
    if (p < End && (*p == '-' || *p == '+'))
        ++p;
    const char* mantissa = p;
    int digits = 0;
    bool point = false;
    for (; p < End; ++p) {
        if (isDigit(*p))
            ++digits;
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
    if (digits == 0)
        return false;
    if (p < End && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < End && (*p == '-' || *p == '+'))
            ++p;
        if (p == End || !isDigit(*p))
            return false;
        while (p < End && isDigit(*p))
            ++p;
    }
    if (p != End)
        return false;
    double v = 0;
    // from_chars takes no leading plus, so it starts after the sign, which is put back below.
    const auto [end, error] = std::from_chars(mantissa, End, v, std::chars_format::general);
    if (error != std::errc() || end != End || !std::isfinite(v))
        return false;
    Value = *Begin == '-' ? -v : v;
    return true;
}

bool DmfParseReal(const QString& Text, double& Value)
{
    const QByteArray latin = Text.toLatin1();
    return DmfParseReal(latin.constData(), latin.constData() + latin.size(), Value);
}

int DmfTruncToInt(double Value)
{
    if (std::isnan(Value))
        return 0;
    const double t = std::trunc(Value);
    // Clamped before the cast, since converting a double outside the int range is undefined.
    if (t >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return int(t);
}
