#include "exchange/import/ExchangeNumbers.h"

#include <QLocale>
#include <QString>
#include <charconv>
#include <cstdint>

namespace {

constexpr size_t Longest = 40;

// Whether Text (Size characters, Longest at most, each At(i)) is a number written plainly.
template <typename CharAt> bool plain(size_t Size, CharAt At)
{
    if (Size == 0 || Size > Longest)
        return false;
    size_t i = At(0) == '-' ? 1 : 0;
    const size_t digits = i;
    while (i < Size && At(i) >= '0' && At(i) <= '9')
        ++i;
    if (i == digits || (At(digits) == '0' && i - digits > 1))
        return false;
    if (i == Size)
        return true;
    if (At(i) != '.' || ++i == Size)
        return false;
    while (i < Size && At(i) >= '0' && At(i) <= '9')
        ++i;
    return i == Size;
}

// A plain number (see plain) of at most 15 significant digits and 22 decimals, read in the same
// pass that tells it so: its digits as an integer, exact in a double, divided by a power of ten,
// exact too. One rounding, that of the division, so the double nearest the text, as from_chars
// gives it, at a fraction of its cost. False, Value untouched, for any other text.
bool shortPlain(std::string_view Text, double& Value)
{
    static constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (Text.empty() || Text.size() > Longest)
        return false;
    const char* p = Text.data();
    const char* const end = p + Text.size();
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int significant = 0;
    const auto digit = [&](char c) {
        if (digits != 0 || c != '0')
            ++significant;
        digits = digits * 10 + std::uint64_t(c - '0');
    };
    const char* const integer = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        digit(*p);
    if (p == integer || (*integer == '0' && p - integer > 1))
        return false;
    int decimals = 0;
    if (p < end) {
        if (*p != '.' || ++p == end)
            return false;
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++decimals)
            digit(*p);
        if (p != end)
            return false;
    }
    // More than 15 digits may have run past the integer's range: it is not used then.
    if (significant > 15 || decimals > 22)
        return false;
    const double v = double(digits) / Tens[decimals];
    Value = negative ? -v : v;
    return true;
}

} // namespace

bool ReadPlainNumber(std::string_view Text, double& Value)
{
    if (shortPlain(Text, Value))
        return true;
    if (!plain(Text.size(), [&](size_t i) { return Text[i]; }))
        return false;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return error == std::errc() && end == Text.data() + Text.size();
}

bool ReadCLocaleNumber(std::string_view Text, double& Value)
{
    if (shortPlain(Text, Value))
        return true;
    if (plain(Text.size(), [&](size_t i) { return Text[i]; })) {
        const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
        return error == std::errc() && end == Text.data() + Text.size();
    }
    bool ok = false;
    Value = QLocale::c().toDouble(QString::fromUtf8(Text.data(), qsizetype(Text.size())), &ok);
    return ok;
}

bool ReadCLocaleNumber(QStringView Text, double& Value)
{
    const auto at = [&](size_t i) {
        const char16_t c = Text[qsizetype(i)].unicode();
        return c < 128 ? char(c) : '\0';
    };
    if (plain(size_t(Text.size()), at)) {
        char ascii[Longest];
        for (qsizetype i = 0; i < Text.size(); ++i)
            ascii[i] = char(Text[i].unicode());
        return ReadCLocaleNumber(std::string_view(ascii, size_t(Text.size())), Value);
    }
    bool ok = false;
    Value = QLocale::c().toDouble(Text, &ok);
    return ok;
}
