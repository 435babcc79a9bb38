/*
 * Converts field values between kinds as text, and reads typed items from split settings with a
 * fallback. ConvertValueForField translates engine types to kinds and hands over to
 * ConvertFieldValue, which runs Convert and then applies the width. Convert picks a helper by
 * target and source kind. Values that fail a helper's check raise no error: numbers become "0",
 * logicals false and dates empty. The ArrayItem readers share one bounds test and return the
 * caller's default outside it.
 */
#include "core/tables/FieldValues.h"

#include "core/settings/CodeTables.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "engine/Field.h"
#include "engine/Style.h"

#include <QDate>
#include <exception>
#include <limits>

namespace {

QString TrimLeading(const QString& S)
{
    qsizetype i = 0;
    while (i < S.size() && S.at(i) == QLatin1Char(' '))
        ++i;
    return S.mid(i);
}

QString ToDecimalText(const QString& Value, int Decimals)
{
    const QString s = TrimLeading(Value);
    if (!IsFloatText(s))
        return QStringLiteral("0");
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        return QStringLiteral("0");
    // The mask gets one "0" per decimal, so 2 gives "0.00"; the bound keeps a negative or huge
    // count from spoiling it.
    const int d = qBound(0, Decimals, 30);
    return FormatFloatMask(d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, QLatin1Char('0')),
                           v);
}

QString ToFloatText(const QString& Value)
{
    const QString s = TrimLeading(Value);
    if (!IsFloatText(s))
        return QStringLiteral("0");
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? FloatToStrGeneral(v) : QStringLiteral("0");
}

QString ToLogicalDigit(const QString& Value)
{
    // The match is exact: "t" or "True" counts as false.
    return (Value == u"T" || Value == u"1") ? QStringLiteral("1") : QStringLiteral("0");
}

QString ToIntegerText(const QString& Value, bool Truncate)
{
    QString s = Value;
    if (Truncate) {
        // The fraction is cut, not rounded: "12.7" becomes "12" and "-3.9" becomes "-3".
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            s.truncate(dot);
    }
    return IsIntegerText(s) ? s : QStringLiteral("0");
}

QString IntegerRange(const QString& S)
{
    // Up to nine characters cannot leave the 32-bit range, so only longer texts are tested;
    // "9999999999" becomes "0".
    if (S.size() < 10)
        return S;
    bool ok = false;
    S.toInt(&ok);
    return ok && IsIntegerText(S) ? S : QStringLiteral("0");
}

QString SmallIntegerRange(const QString& S)
{
    // Four characters reach 9999 at most. From five on the 16-bit limits are tested: "32767"
    // stays, "40000" becomes "0".
    if (S.size() < 5)
        return S;
    bool ok = false;
    const int v = S.toInt(&ok);
    return ok && IsIntegerText(S) && v >= -32768 && v <= 32767 ? S : QStringLiteral("0");
}

QString DateDigitsToText(const QString& Value)
{
    if (Value.isEmpty())
        return QString();
    // The digits are taken by position, without a check: "20240131" becomes "31.01.2024".
    return Value.mid(6, 2) + QLatin1Char('.') + Value.mid(4, 2) + QLatin1Char('.') + Value.left(4);
}

QString DateTextToDigits(const QString& Value)
{
    if (Value.isEmpty())
        return QString();
    QDate d;
    return TextToDate(Value, d) ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString NumberToDateDigits(const QString& Value)
{
    const qsizetype dot = Value.indexOf(QLatin1Char('.'));
    // A decimal source may carry a fraction, so "20240131.00" counts as "20240131".
    const QString s = dot < 0 ? Value : Value.left(dot);
    if (s.size() != 8)
        return QString();
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    // Eight digits are not yet a date: "20241345" has no such month and gives an empty text.
    const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? s : QString();
}

QString Convert(const QString& Value, int ToKind, int FromKind, int Decimals)
{
    // Checked first because the default branches below would otherwise pass an unknown source kind
    // through as if it were a known one.
    if (FromKind < 1 || FromKind > 7)
        return QString();
    switch (ToKind) {
    case 1:
        switch (FromKind) {
        case 4:
            return ToDecimalText(Value, Decimals);
        case 6:
            return DateDigitsToText(Value);
        case 7:
            return ToLogicalDigit(Value);
        default:
            return Value;
        }
    case 2:
        switch (FromKind) {
        case 1:
            // Unlike decimal and float sources, a character source is not cut at its point; it is
            // limited to 12 characters and must then be an integer as a whole.
            return IntegerRange(ToIntegerText(Value.left(12), false));
        case 4:
        case 5:
            return IntegerRange(ToIntegerText(Value, true));
        case 7:
            return ToLogicalDigit(Value);
        // Small integers fit as they are, and a date goes over as its digits, 20240131, which
        // NumberToDateDigits can turn back into a date.
        default:
            return Value;
        }
    case 3:
        switch (FromKind) {
        case 1:
            return SmallIntegerRange(ToIntegerText(Value.left(7), false));
        case 2:
            return SmallIntegerRange(Value);
        case 3:
            return Value;
        case 4:
        case 5:
            return SmallIntegerRange(ToIntegerText(Value, true));
        // A date's eight digits exceed the small integer range, so the result is empty.
        case 6:
            return QString();
        default:
            return ToLogicalDigit(Value);
        }
    case 4:
        return FromKind == 7 ? ToLogicalDigit(Value) : ToDecimalText(Value, Decimals);
    case 5:
        switch (FromKind) {
        case 1:
            return ToFloatText(Value);
        case 7:
            return ToLogicalDigit(Value);
        default:
            return Value;
        }
    case 6:
        switch (FromKind) {
        case 1:
            return DateTextToDigits(Value);
        case 2:
        case 4:
        case 5:
            return NumberToDateDigits(Value);
        case 6:
            return Value;
        default:
            return QString();
        }
    case 7:
        switch (FromKind) {
        case 6:
            return QString();
        case 7:
            return Value;
        default:
            // Only "T" and "1" give "T"; a number such as "5" gives "F".
            return ToLogicalDigit(Value) == u"1" ? QStringLiteral("T") : QStringLiteral("F");
        }
    default:
        return QString();
    }
}

} // namespace

void ConvertFieldValue(const QString& Value, int ToKind, int FromKind, int Width, int Precision, int Decimals,
                       QString& Text)
{
    Q_UNUSED(Precision);
    // Decimal values may be padded with leading blanks. They must go before Convert, because some
    // branches return the value as it is and NumberToDateDigits counts characters.
    const QString value = FromKind == 4 ? TrimLeading(Value) : Value;
    Text = Convert(value, ToKind, FromKind, Decimals);
    // A character field holds no more than its width.
    if (ToKind == 1 && Width > 0 && Text.size() > Width)
        Text.truncate(Width);
}

void ConvertValueForField(const QString& Value, const engine::Field& Field, int SourceType, QString& Text)
{
    const int type = Field.TypeCode();
    // Each property is asked only of the type it belongs to (0 character, 1 decimal); a width of 0
    // switches the cut off.
    const int width = type == 0 ? Field.Width() : 0;
    const int precision = type == 1 ? Field.Precision() : 0;
    const int decimals = type == 1 ? Field.Decimals() : 0;
    ConvertFieldValue(Value, MitabFieldType(type), MitabFieldType(SourceType), width, precision, decimals,
                      Text);
}

bool ArrayItemBool(const TDinArray& Items, int Count, int Index, bool Default)
{
    // The array's real size is tested as well as Count, so a Count larger than the array cannot
    // lead to a read past its end. The other readers do the same.
    if (Index < 0 || Index >= Count || Index >= Items.size())
        return Default;
    // Default serves only missing items: a present item other than "1", even an empty one or " 1",
    // gives false.
    return Items.at(Index) == u"1";
}

int ArrayItemInt(const TDinArray& Items, int Count, int Index, int Default)
{
    if (Index < 0 || Index >= Count || Index >= Items.size())
        return Default;
    bool ok = false;
    // Blanks around the number are accepted, while a number beyond 32 bits fails to convert and
    // gives Default.
    const int v = Items.at(Index).trimmed().toInt(&ok);
    return ok ? v : Default;
}

double ArrayItemFloat(const TDinArray& Items, int Count, int Index, double Default)
{
    if (Index < 0 || Index >= Count || Index >= Items.size())
        return Default;
    bool ok = false;
    const double v = Items.at(Index).trimmed().toDouble(&ok);
    return ok ? v : Default;
}

void ArrayItemStr(const TDinArray& Items, int Count, int Index, const QString& Default, QString& S)
{
    if (Index < 0 || Index >= Count || Index >= Items.size())
        S = Default;
    else
        S = Items.at(Index);
}

void ArrayItemStyle(const TDinArray& Items, int Count, int Index, const engine::Style& BaseStyle,
                    engine::Style& Style)
{
    // Set before the bounds test, so a missing item leaves the base style.
    Style = BaseStyle;
    if (Index < 0 || Index >= Count || Index >= Items.size())
        return;
    try {
        // The text is applied to a separate copy, so Style receives either the complete result or,
        // after an exception, the base.
        engine::Style result = BaseStyle;
        TextToStyle(Items.at(Index), &BaseStyle, result);
        Style = result;
    } catch (const std::exception&) {
        Style = BaseStyle;
    }
}

bool TextToDate(const QString& Text, QDate& Date)
{
    // Day and month may have one or two digits, but the year needs four: "1.2.2024" is 1 February,
    // "1.2.24" is refused.
    const QDate d = QDate::fromString(Text.trimmed(), QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        return false;
    Date = d;
    return true;
}
