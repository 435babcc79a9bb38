#include "exchange/import/ExchangeNumbers.h"

#include <QLocale>
#include <QString>
#include <charconv>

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

bool fromChars(const char* Begin, const char* End, double& Value)
{
    const auto [end, error] = std::from_chars(Begin, End, Value);
    return error == std::errc() && end == End;
}

} // namespace

bool ReadCLocaleNumber(std::string_view Text, double& Value)
{
    if (plain(Text.size(), [&](size_t i) { return Text[i]; }))
        return fromChars(Text.data(), Text.data() + Text.size(), Value);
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
        return fromChars(ascii, ascii + Text.size(), Value);
    }
    bool ok = false;
    Value = QLocale::c().toDouble(Text, &ok);
    return ok;
}
