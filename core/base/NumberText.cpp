// Numbers written as text: reading them as the program's files and fields hold them, and writing them
// by a picture pattern ("#0.00", sections for positive, negative and zero values), with fixed or
// general digits. Declared in Strings.h beside the other text routines.
#include "core/base/FixedText.h"
#include "core/base/Strings.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// ---- Numbers as text ----

namespace {

bool isDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

// A decimal number as its digits and the place of the point: value = 0.D * 10^pointPos * sign.
struct DecimalDigits {
    bool negative = false;
    QString digits; // '0'..'9'
    int pointPos = 0;
};

bool parseDecimal(const QString& text, DecimalDigits& out)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,6}))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QString whole = m.captured(2);
    const QString frac = m.captured(3);
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    const int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    out.negative = m.captured(1) == QLatin1String("-");
    out.digits = whole + frac;
    out.pointPos = int(whole.size()) + exponent;
    return true;
}

DecimalDigits decimalOf(double value)
{
    // 17 significant digits: the decimal expansion the class library's extended arithmetic rounds
    // from, a half rounded away from zero (as Qt's conversion does). The coordinate writers call this
    // for every number: the digits come from 18 correctly rounded ones in a small buffer, whose last
    // decides the 17th unless it is a 5 (a tie, or too near one to tell); then Qt's conversion does.
    DecimalDigits d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    char e[48];
    const char* end = std::isfinite(magnitude)
                          ? std::to_chars(e, e + sizeof e, magnitude, std::chars_format::scientific, 17).ptr
                          : e;
    if (end - e < 22 || e[18] == '5') {
        const QString q = QString::number(magnitude, 'e', 16); // d.dddddddddddddddde+XX
        const qsizetype ePos = q.indexOf('e');
        d.digits = q.left(ePos).remove(QChar('.'));
        d.pointPos = q.mid(ePos + 1).toInt() + 1;
        return d;
    }
    char digits[17]; // e: d.ddddddddddddddddde+XX
    digits[0] = e[0];
    std::copy(e + 2, e + 18, digits + 1);
    int exponent = 0;
    std::from_chars(e + (e[20] == '+' ? 21 : 20), end, exponent);
    if (e[18] > '5') {
        int i = 16;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    d.digits = QString::fromLatin1(digits, 17);
    d.pointPos = exponent + 1;
    return d;
}

// Rounds the digits half away from zero so that Keep digits stay (Keep may exceed the digits held,
// which then gain zeros); a carry out of the first digit moves the point.
void roundDigits(DecimalDigits& d, int keep)
{
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (d.digits.size() <= keep)
        d.digits += QString(keep + 1 - d.digits.size(), QChar('0'));
    const bool roundUp = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (!roundUp)
        return;
    int i = keep - 1;
    for (; i >= 0; --i) {
        if (d.digits.at(i) == '9') {
            d.digits[i] = QChar('0');
        } else {
            d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0) {
        d.digits.prepend(QChar('1'));
        ++d.pointPos;
    }
}

bool allZero(const QString& digits)
{
    return std::none_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= '1' && c <= '9'; });
}

// The separator the "," of a pattern puts between thousands: a non-breaking blank, as the Ukrainian
// and Russian number formats write it (a group is never cut from its number at a line end).
constexpr QChar ThousandsSeparator = QChar(0x00A0);

// What one section of a picture pattern asks for.
struct PatternScan {
    int intCount = 0;  // "0" and "#" before the point (or before the exponent)
    int intMin = 0;    // the placeholders from the first "0" to the point
    int fracCount = 0; // placeholders after the point
    int fracMin = 0;   // up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
    QChar expSign;     // '+' shows every sign, '-' only a minus
    int expDigits = 0; // the zeros after "E+" (at most 4)
};

bool isQuote(QChar c)
{
    return c == '"' || c == '\'';
}

// Where the quoted text opened at i ends (its closing quote, or the end).
qsizetype quoteEnd(const QString& s, qsizetype i)
{
    const qsizetype close = s.indexOf(s.at(i), i + 1);
    return close < 0 ? s.size() : close;
}

bool isExponentAt(const QString& s, qsizetype i)
{
    return (s.at(i) == 'E' || s.at(i) == 'e') && i + 1 < s.size() &&
           (s.at(i + 1) == '+' || s.at(i + 1) == '-');
}

PatternScan scanSection(const QString& s)
{
    PatternScan r;
    bool point = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isQuote(c)) {
            i = quoteEnd(s, i);
        } else if (c == '0' || c == '#') {
            if (point) {
                ++r.fracCount;
                if (c == '0')
                    r.fracMin = r.fracCount;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = r.intCount;
                ++r.intCount;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ',' && !point) {
            r.thousands = true;
        } else if (isExponentAt(s, i) && !r.scientific) {
            r.scientific = true;
            r.expSign = s.at(i + 1);
            i += 2;
            while (i < s.size() && s.at(i) == '0' && r.expDigits < 4) {
                ++r.expDigits;
                ++i;
            }
            --i;
            // Placeholders after the exponent are text.
            while (i + 1 < s.size()) {
                ++i;
                if (isQuote(s.at(i)))
                    i = quoteEnd(s, i);
            }
        }
    }
    r.intMin = firstZero < 0 ? 0 : r.intCount - firstZero;
    return r;
}

// The whole and fraction digits of the value for the section, and the exponent when scientific.
struct NumberParts {
    QString whole;
    QString frac;
    int exponent = 0;
};

NumberParts numberParts(DecimalDigits d, const PatternScan& scan)
{
    NumberParts r;
    // Leading zeros of the digits carry no value.
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits.at(lead) == '0')
        ++lead;
    d.digits = d.digits.mid(lead);
    d.pointPos -= int(lead);
    if (scan.scientific) {
        const int intDigits = std::max(1, scan.intCount);
        if (d.digits.isEmpty()) {
            r.whole = QString(intDigits, QChar('0'));
            r.frac = QString(scan.fracCount, QChar('0'));
        } else {
            r.exponent = d.pointPos - intDigits;
            roundDigits(d, intDigits + scan.fracCount);
            if (d.digits.size() > intDigits + scan.fracCount) { // carried into a new first digit
                d.digits.chop(1);
                ++r.exponent;
            }
            r.whole = d.digits.left(intDigits);
            r.frac = d.digits.mid(intDigits);
        }
        qsizetype wlead = 0;
        while (wlead < r.whole.size() - std::max(scan.intMin, 1) && r.whole.at(wlead) == '0')
            ++wlead;
        r.whole = r.whole.mid(wlead);
    } else {
        if (d.pointPos < 0) {
            d.digits.prepend(QString(-d.pointPos, QChar('0')));
            d.pointPos = 0;
        }
        roundDigits(d, d.pointPos + scan.fracCount);
        r.whole = d.digits.left(d.pointPos);
        r.frac = d.digits.mid(d.pointPos);
        qsizetype wlead = 0;
        while (wlead < r.whole.size() && r.whole.at(wlead) == '0')
            ++wlead;
        r.whole = r.whole.mid(wlead);
        if (r.whole.size() < scan.intMin)
            r.whole.prepend(QString(scan.intMin - r.whole.size(), QChar('0')));
    }
    qsizetype fracLen = r.frac.size();
    while (fracLen > scan.fracMin && r.frac.at(fracLen - 1) == '0')
        --fracLen;
    r.frac.truncate(fracLen);
    return r;
}

// Digits of the whole part from index From to To (exclusive), with the thousands separators that
// fall between them.
void appendWhole(QString& out, const QString& whole, qsizetype from, qsizetype to, bool thousands)
{
    for (qsizetype k = std::max<qsizetype>(0, from); k < to; ++k) {
        out += whole.at(k);
        const qsizetype left = whole.size() - 1 - k;
        if (thousands && left > 0 && left % 3 == 0)
            out += ThousandsSeparator;
    }
}

QString formatSection(const DecimalDigits& d, const QString& s, bool withMinus)
{
    const PatternScan scan = scanSection(s);
    if (scan.intCount + scan.fracCount == 0 && !scan.scientific) {
        // No placeholder: the section's text is the result.
        QString text;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (isQuote(s.at(i))) {
                const qsizetype close = quoteEnd(s, i);
                text += s.mid(i + 1, close - i - 1);
                i = close;
            } else {
                text += s.at(i);
            }
        }
        return text;
    }
    const NumberParts parts = numberParts(d, scan);
    QString out =
        withMinus && !(allZero(parts.whole) && allZero(parts.frac)) ? QStringLiteral("-") : QString();
    const qsizetype wholeSize = parts.whole.size();
    int intIndex = 0;
    int fracIndex = 0;
    bool point = false;
    bool wholeDone = false;
    const auto finishWhole = [&] {
        // A pattern without placeholders before the point still shows the whole part there.
        if (!wholeDone && scan.intCount == 0)
            appendWhole(out, parts.whole, 0, wholeSize, scan.thousands);
        wholeDone = true;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isQuote(c)) {
            const qsizetype close = quoteEnd(s, i);
            out += s.mid(i + 1, close - i - 1);
            i = close;
        } else if ((c == '0' || c == '#') && !point) {
            // Whole digits are right-aligned to the placeholders; the first one takes any surplus.
            const qsizetype fromRight = scan.intCount - 1 - intIndex;
            const qsizetype index = wholeSize - 1 - fromRight;
            if (intIndex == 0)
                appendWhole(out, parts.whole, 0, index + 1, scan.thousands);
            else if (index >= 0)
                appendWhole(out, parts.whole, index, index + 1, scan.thousands);
            ++intIndex;
        } else if ((c == '0' || c == '#') && point) {
            if (fracIndex < parts.frac.size())
                out += parts.frac.at(fracIndex);
            ++fracIndex;
        } else if (c == '.' && !point) {
            finishWhole();
            point = true;
            if (!parts.frac.isEmpty())
                out += QChar('.');
        } else if (c == ',' && !point) {
            // Thousands are marked by the digits themselves.
        } else if (scan.scientific && isExponentAt(s, i)) {
            finishWhole();
            const int e = parts.exponent;
            out += c;
            if (e < 0)
                out += QChar('-');
            else if (scan.expSign == '+')
                out += QChar('+');
            const QString digits = QString::number(std::abs(e));
            out += QString(std::max<qsizetype>(0, scan.expDigits - digits.size()), QChar('0')) + digits;
            i += 1 + scan.expDigits;
            // The rest is text.
            for (++i; i < s.size(); ++i) {
                if (isQuote(s.at(i))) {
                    const qsizetype close = quoteEnd(s, i);
                    out += s.mid(i + 1, close - i - 1);
                    i = close;
                } else {
                    out += s.at(i);
                }
            }
            break;
        } else {
            out += c;
        }
    }
    finishWhole();
    return out;
}

// The sections of a pattern split at ";" outside quotes (at most three).
QStringList patternSections(const QString& pattern)
{
    QStringList sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size() && sections.size() < 2; ++i) {
        if (isQuote(pattern.at(i)))
            i = quoteEnd(pattern, i);
        else if (pattern.at(i) == ';') {
            sections << pattern.mid(start, i - start);
            start = i + 1;
        }
    }
    const qsizetype end = [&] {
        for (qsizetype i = start; i < pattern.size(); ++i) {
            if (isQuote(pattern.at(i)))
                i = quoteEnd(pattern, i);
            else if (pattern.at(i) == ';')
                return i;
        }
        return pattern.size();
    }();
    sections << pattern.mid(start, end - start);
    return sections;
}

// A picture pattern applied to a decimal number: sections for positive, negative and zero values
// (an empty or missing one stands for the first); a negative value in its own section shows no
// minus sign of its own.
QString formatDecimal(const DecimalDigits& d, const QString& pattern)
{
    const QStringList sections = patternSections(pattern);
    const bool zero = allZero(d.digits);
    if (zero && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(d, sections[2], false);
    if (d.negative && !zero && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(d, sections[1], false);
    return formatSection(d, sections[0], d.negative);
}

} // namespace

bool IsIntegerText(const QString& S)
{
    if (S.isEmpty())
        return false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (isDigit(S.at(i)))
            continue;
        if (i == 0 && S.at(i) == '-' && S.size() >= 2)
            continue;
        return false;
    }
    return true;
}

bool IsFloatText(const QString& S)
{
    if (S.isEmpty())
        return false;
    bool point = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (isDigit(c))
            continue;
        if (c == '-' && i == 0 && S.size() >= 2)
            continue;
        if (c == '.' && !point && i != 0 && i != S.size() - 1) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

int IntFromText(const QString& S)
{
    if (!IsIntegerText(S))
        return 0;
    bool ok = false;
    const int value = S.toInt(&ok);
    return ok ? value : 0;
}

double FloatFromText(const QString& S)
{
    if (!IsFloatText(S))
        return 0.0;
    // Digits, a leading minus and one point: std::from_chars reads a text of a buffer's length as
    // QString::toDouble does (both give the nearest double), without converting the text first.
    char ascii[64];
    if (S.size() <= qsizetype(sizeof ascii)) {
        for (qsizetype i = 0; i < S.size(); ++i)
            ascii[i] = char(S.at(i).unicode());
        double value = 0.0;
        const auto [end, error] = std::from_chars(ascii, ascii + S.size(), value);
        return (error == std::errc() && end == ascii + S.size() && std::isfinite(value)) ? value : 0.0;
    }
    bool ok = false;
    const double value = S.toDouble(&ok);
    return (ok && std::isfinite(value)) ? value : 0.0;
}

QString FormatFloatMask(const QString& Mask, double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Mask.isEmpty())
        return FloatToStrGeneral(Value);
    return formatDecimal(decimalOf(Value), Mask);
}

QString FormatNumberText(const QString& ValueText, const QString& Mask)
{
    DecimalDigits d;
    if (!parseDecimal(ValueText, d))
        return QString();
    if (Mask.endsWith('.')) {
        const QString full = formatDecimal(d, Mask + QStringLiteral("000"));
        const qsizetype p = full.indexOf('.');
        return p < 0 ? full : full.left(p);
    }
    if (Mask.startsWith('.')) {
        const QString full = formatDecimal(d, QStringLiteral("0") + Mask);
        const qsizetype p = full.indexOf('.');
        return p < 0 ? QString() : full.mid(p + 1);
    }
    return formatDecimal(d, Mask);
}

int FixedTextQuick(int Digits, double Value, char* Out)
{
    // What the mask "0.00..." gives, without reading one (the coordinate writers call this for
    // every number): the digits rounded half away from zero after Digits decimals, at least one
    // whole digit, a minus only before a value that does not show as zero.
    //
    // A value whose count of the last kept unit, t = |Value| * 10^Digits, stays below 1e9 is
    // rounded in the integer: its 17-digit expansion lies within 1e-8 of a unit of t, the product
    // within 6e-8, so unless t's fraction is within 1e-6 of a half both round to the same count.
    static constexpr double Units[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (!std::isfinite(Value) || Digits < 0 || Digits > 8)
        return -1;
    const double t = std::fabs(Value) * Units[Digits];
    if (!(t < 1e9))
        return -1;
    const double whole = std::floor(t);
    const double fraction = t - whole;
    if (std::fabs(fraction - 0.5) <= 1e-6)
        return -1;
    quint32 count = quint32(whole) + (fraction > 0.5 ? 1 : 0);
    char text[24];
    char* end = text + sizeof text;
    char* begin = end;
    for (int i = 0; i < Digits; ++i, count /= 10)
        *--begin = char('0' + count % 10);
    if (Digits > 0)
        *--begin = '.';
    do {
        *--begin = char('0' + count % 10);
        count /= 10;
    } while (count > 0);
    if (std::signbit(Value) && std::any_of(begin, end, [](char c) { return c > '0'; }))
        *--begin = '-';
    std::memcpy(Out, begin, size_t(end - begin));
    return int(end - begin);
}

QString FloatToStrFixed(int Digits, double Value)
{
    if (!std::isfinite(Value) || Digits < 0 || Digits > 30) {
        const QString mask =
            Digits > 0 ? QStringLiteral("0.") + QString(Digits, QChar('0')) : QStringLiteral("0");
        return FormatFloatMask(mask, Value);
    }
    char quick[FixedTextRoom];
    const int length = FixedTextQuick(Digits, Value, quick);
    if (length >= 0)
        return QString::fromLatin1(quick, length);
    DecimalDigits d = decimalOf(Value);
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits.at(lead) == '0')
        ++lead;
    d.digits.remove(0, lead);
    d.pointPos -= int(lead);
    if (d.pointPos < 0) {
        d.digits.prepend(QString(-d.pointPos, QChar('0')));
        d.pointPos = 0;
    }
    roundDigits(d, d.pointPos + Digits);
    qsizetype wholeLead = 0;
    while (wholeLead < d.pointPos - 1 && d.digits.at(wholeLead) == '0')
        ++wholeLead;
    QString out;
    out.reserve(d.digits.size() + 2);
    if (d.negative && !allZero(d.digits))
        out += QChar('-');
    if (d.pointPos == 0)
        out += QChar('0');
    else
        out += QStringView(d.digits).mid(wholeLead, d.pointPos - wholeLead);
    if (Digits > 0) {
        out += QChar('.');
        out += QStringView(d.digits).mid(d.pointPos);
    }
    return out;
}

QString FloatToStrGeneral(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Value == 0.0)
        return QStringLiteral("0");
    // 15 significant digits: d.dddddddddddddde+XX, in a small buffer (the DMF and workspace writers
    // call this for every number they write). A value halfway between two 15-digit texts rounds away
    // from zero, as it always did here: when 17 digits end in "50" (a tie, or too near one to tell),
    // Qt's rounding decides.
    char e[40];
    const double magnitude = std::fabs(Value);
    const char* eEnd = std::to_chars(e, e + sizeof e, magnitude, std::chars_format::scientific, 16).ptr;
    if (eEnd - e > 18 && e[16] == '5' && e[17] == '0') {
        const QByteArray q = QByteArray::number(magnitude, 'e', 14);
        eEnd = std::copy(q.cbegin(), q.cend(), e);
    } else {
        eEnd = std::to_chars(e, e + sizeof e, magnitude, std::chars_format::scientific, 14).ptr;
    }
    const char* ePos = std::find(static_cast<const char*>(e), eEnd, 'e');
    char digits[16];
    int count = 0;
    for (const char* p = e; p < ePos; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), eEnd, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;
    char out[40];
    int n = 0;
    if (Value < 0)
        out[n++] = '-';
    const int intDigits = exponent + 1;
    if (intDigits <= 15 && std::fabs(Value) >= 1e-5) {
        if (intDigits <= 0) {
            out[n++] = '0';
            out[n++] = '.';
            for (int k = 0; k < -intDigits; ++k)
                out[n++] = '0';
            for (int k = 0; k < count; ++k)
                out[n++] = digits[k];
        } else {
            for (int k = 0; k < std::max(count, intDigits); ++k) {
                if (k == intDigits)
                    out[n++] = '.';
                out[n++] = k < count ? digits[k] : '0';
            }
        }
        return QString::fromLatin1(out, n);
    }
    out[n++] = digits[0];
    if (count > 1) {
        out[n++] = '.';
        for (int k = 1; k < count; ++k)
            out[n++] = digits[k];
    }
    out[n++] = 'E';
    const auto [expEnd, expError] = std::to_chars(out + n, out + sizeof out, exponent);
    (void)expError;
    return QString::fromLatin1(out, int(expEnd - out));
}

QString IncrementDigits(QString Digits)
{
    for (qsizetype i = Digits.size() - 1; i >= 0; --i) {
        if (Digits[i] != QLatin1Char('9')) {
            Digits[i] = QChar(Digits[i].unicode() + 1);
            return Digits;
        }
        Digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + Digits;
}

int BytesToIntBE(const QByteArray& S)
{
    quint32 value = 0;
    const qsizetype n = std::min<qsizetype>(4, S.size());
    for (qsizetype i = 0; i < n; ++i)
        value = (value << 8) | uchar(S.at(i));
    return qint32(value);
}

bool IsValidCadastralNumber(const QString& S)
{
    const QString digits = RemoveColons(S);
    if (digits.size() != 19 || !IsIntegerText(digits))
        return false;
    for (qsizetype i = 10; i < 19; ++i)
        if (digits.at(i) != '0')
            return true;
    return false;
}

int RandomBetween(int A, int B)
{
    if (B <= A)
        return A;
    return int(QRandomGenerator::global()->bounded(qint64(A), qint64(B)));
}

QString RandomDigits(int Count)
{
    QString result;
    result.reserve(std::max(0, Count));
    for (int i = 0; i < Count; ++i)
        result += QChar('0' + RandomBetween(0, 10));
    return result;
}
