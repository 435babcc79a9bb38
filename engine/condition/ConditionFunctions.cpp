/*
 * Implements the functions a condition can call, from arithmetic and texts to dates and geometry,
 * and resolves their unit names. A static table ties a name to its argument limits, unit argument
 * and function pointer; Find looks the entry up, and the evaluator calls the pointer with an array
 * of evaluated values. The functions do not check the argument count, so a table entry must agree
 * with the indexes its function reads. Bad arguments throw through badArgument, while a missing
 * object gives zero or an empty object. Measures, centres and buffers go back to the
 * ConditionContext, which knows the coordinate system.
 */
#include "engine/condition/ConditionFunctions.h"
#include "engine/support/Cp1251.h"

#include "engine/MapEngineError.h"
#include "engine/condition/ConditionContext.h"
#include "engine/coords/Units.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

using V = ConditionValue;

// The longest text a function makes (the limit of a MapInfo string).
constexpr int kMaxText = 32767;

// Takes the function name as the language spells it, such as "Mid$", for the message. Being
// noreturn, it lets callers go on after a check as if the value were good.
[[noreturn]] void badArgument(const char* function, const QString& why)
{
    throw MapEngineError(
        QStringLiteral("Недопустимый аргумент функции %1: %2").arg(QLatin1String(function), why));
}

// Turns an overflow or an undefined result into an error that names the function: Exp(1000)
// exceeds the range of a double and throws.
double finite(double v, const char* function)
{
    if (!std::isfinite(v))
        badArgument(function, QStringLiteral("результат не является числом"));
    return v;
}

V num(double v)
{
    return V::FromNumber(v);
}

V text(const QString& s)
{
    return V::FromString(s);
}

// Checks just the kind of the value. The pointer may still be null for a row without an object, so
// callers test present() before they dereference.
const GeometryData* objectArg(const V& v, const char* function)
{
    if (!v.IsObject())
        badArgument(function, QStringLiteral("ожидается объект"));
    return v.Object();
}

bool present(const GeometryData* g)
{
    return g && g->Type != FeatureType::Null && !g->IsEmpty();
}

// Cuts the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The limit of 1e9 keeps the
// conversion to int defined and leaves room for small additions.
int intArg(const V& v, const char* function)
{
    const double d = std::trunc(v.ToNumber());
    if (!std::isfinite(d) || std::fabs(d) > 1e9)
        badArgument(function, QStringLiteral("число вне допустимых пределов"));
    return int(d);
}

// Returns an invalid QDate for text it cannot read and for impossible days such as 31.02.2026;
// dateArg turns that into an error.
QDate parseDate(const QString& s)
{
    const QString t = s.trimmed();
    // Eight digits without separators are year, month and day: "20261213" gives 13 December 2026.
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    const QStringList parts = t.split(QRegularExpression(QStringLiteral("[./-]")));
    if (parts.size() != 3)
        return QDate();
    bool ok[3];
    const int a = parts[0].toInt(&ok[0]);
    const int b = parts[1].toInt(&ok[1]);
    int c = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return QDate();
    if (parts[0].size() == 4) // year first: 2026-12-13
        return QDate(a, b, c);
    // A year of one or two digits is placed between 1950 and 2049: 49 becomes 2049 and 50 becomes
    // 1950.
    if (parts[2].size() <= 2)
        c += c < 50 ? 2000 : 1900;
    return QDate(c, b, a); // day first, as dates are written here: 13.12.2026
}

// Accepts a date, a text or a number. A number goes through its text form, so 20261213 is read as
// eight digits. Other kinds leave d invalid and end in the same error as an unreadable text.
QDate dateArg(const V& v, const char* function)
{
    QDate d;
    if (v.IsDate())
        d = v.Date();
    else if (v.IsString())
        d = parseDate(v.String());
    else if (v.IsNumber())
        d = parseDate(V::NumberText(v.Number()));
    if (!d.isValid())
        badArgument(function, QStringLiteral("ожидается дата"));
    return d;
}

// Expects bare digits without sign or point. A comma goes in where the count of remaining digits
// is a multiple of three: in "1234567" that is before the 2 and the 5, giving "1,234,567".
QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
    return out;
}

// Format$ with the pattern characters "#" (optional digit), "0" (required digit), "," (thousands),
// "." (decimal point), "%" (per cent), "E+0"/"E-0" (exponent) and ";" (a section for negatives).
QString formatNumber(double v, const QString& format)
{
    // An empty pattern means the plain text form of the number.
    if (format.isEmpty())
        return V::NumberText(v);
    QString section = format;
    bool sign = v < 0;
    const qsizetype semi = format.indexOf(u';');
    if (semi >= 0) {
        // A negative number uses the part after ";", and that part must show the sign itself, so
        // no minus is added: -5 with "0;(0)" gives "(5)". If nothing follows the ";", the first
        // part is used and the minus stays.
        if (v < 0 && semi + 1 < format.size()) {
            section = format.mid(semi + 1);
            sign = false;
        } else {
            section = format.left(semi);
        }
    }
    double a = std::fabs(v);
    // The numeric pattern: from the first "#", "0" or "." on, over "#0,.".
    qsizetype b = 0;
    while (b < section.size() && section[b] != u'#' && section[b] != u'0' && section[b] != u'.')
        ++b;
    // Without a digit place or point there is nowhere to put the number, so the section is
    // returned as literal text.
    if (b == section.size())
        return section;
    qsizetype e = b;
    while (e < section.size() &&
           (section[e] == u'#' || section[e] == u'0' || section[e] == u',' || section[e] == u'.'))
        ++e;
    const QString pattern = section.mid(b, e - b);
    QString prefix = section.left(b);
    int expDigits = -1;
    bool expPlus = false;
    QChar expChar;
    // An exponent counts as one just when a sign and at least one digit place follow the letter;
    // otherwise the letter stays in the suffix as text.
    if (e + 1 < section.size() && (section[e] == u'e' || section[e] == u'E') &&
        (section[e + 1] == u'+' || section[e + 1] == u'-')) {
        qsizetype k = e + 2;
        while (k < section.size() && (section[k] == u'0' || section[k] == u'#'))
            ++k;
        if (k > e + 2) {
            expChar = section[e];
            expPlus = section[e + 1] == u'+';
            expDigits = int(k - e - 2);
            e = k;
        }
    }
    QString suffix = section.mid(e);
    // The per cent sign stays in the text and scales the value by 100: 0.256 with "0.0%" gives
    // "25.6%".
    if (prefix.contains(u'%') || suffix.contains(u'%'))
        a *= 100.0;
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1).remove(u',');
    const int minInt = int(intPattern.count(u'0'));
    const bool thousands = intPattern.contains(u',');
    const int maxFrac = std::min(int(fracPattern.size()), 15);
    // The last "0" after the point fixes how many decimals must stay. With "0.0#" minFrac is 1 and
    // maxFrac 2, so 1.5 gives "1.5" and 1.25 gives "1.25".
    const int minFrac = std::min(int(fracPattern.lastIndexOf(u'0') + 1), maxFrac);
    int exponent = 0;
    // Zero is left out because its logarithm is not finite; it keeps exponent 0. For others the
    // number is scaled to one digit before the point: 12345 with "0.00E+00" gives "1.23E+04".
    if (expDigits >= 0 && a != 0.0) {
        exponent = int(std::floor(std::log10(a)));
        a /= std::pow(10.0, exponent);
        // Rounding may carry the mantissa up to 10. For 9.996 with two decimals the scaled value
        // rounds to 1000, so the mantissa is divided by 10 and the exponent raised, giving 1.00E+1
        // instead of 10.00E+0.
        if (std::round(a * std::pow(10.0, maxFrac)) >= std::pow(10.0, maxFrac + 1)) {
            a /= 10.0;
            ++exponent;
        }
    }
    QString digits = QString::number(a, 'f', maxFrac);
    QString intPart = digits;
    QString fracPart;
    const qsizetype dot = digits.indexOf(u'.');
    if (dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    while (fracPart.size() > minFrac && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Without a "0" before the point the leading zero is dropped: 0.5 with "#.##" gives ".5". If
    // no decimals are left either, a single zero is put back below so that the number does not
    // vanish.
    if (intPart == u"0" && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    // Grouping must follow the padding so that added zeros are counted too: 12 with "0,000" is
    // first "0012" and then "0,012".
    if (thousands)
        intPart = groupThousands(intPart);
    if (intPart.isEmpty() && fracPart.isEmpty())
        intPart = QStringLiteral("0");
    // The rounded digits decide, not the value: -0.004 with "0.00" gives "0.00".
    if (sign) {
        // No minus before a number that rounds to zero.
        const bool zero =
            std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0' || c == u'.'; });
        sign = !zero;
    }
    QString out = (sign ? QStringLiteral("-") : QString()) + prefix + intPart;
    if (!fracPart.isEmpty())
        out += u'.' + fracPart;
    if (expDigits >= 0) {
        QString ed = QString::number(std::abs(exponent));
        while (ed.size() < expDigits)
            ed.prepend(u'0');
        out += expChar;
        // "E-" writes a sign just for negative exponents, while "E+" writes one for positive
        // exponents as well.
        out += exponent < 0 ? QStringLiteral("-") : (expPlus ? QStringLiteral("+") : QString());
        out += ed;
    }
    return out + suffix;
}

V fAbs(const ConditionContext&, const V* a, int, int)
{
    return num(std::fabs(a[0].ToNumber()));
}

// The range is checked first because std::acos gives NaN outside it, and the message can then name
// the real cause. The result is in radians.
V fAcos(const ConditionContext&, const V* a, int, int)
{
    const double x = a[0].ToNumber();
    if (x < -1.0 || x > 1.0)
        badArgument("Acos", QStringLiteral("значение вне отрезка [-1, 1]"));
    return num(std::acos(x));
}

V fAsin(const ConditionContext&, const V* a, int, int)
{
    const double x = a[0].ToNumber();
    if (x < -1.0 || x > 1.0)
        badArgument("Asin", QStringLiteral("значение вне отрезка [-1, 1]"));
    return num(std::asin(x));
}

V fAtn(const ConditionContext&, const V* a, int, int)
{
    return num(std::atan(a[0].ToNumber()));
}

V fCos(const ConditionContext&, const V* a, int, int)
{
    return num(finite(std::cos(a[0].ToNumber()), "Cos"));
}

V fSin(const ConditionContext&, const V* a, int, int)
{
    return num(finite(std::sin(a[0].ToNumber()), "Sin"));
}

V fTan(const ConditionContext&, const V* a, int, int)
{
    return num(finite(std::tan(a[0].ToNumber()), "Tan"));
}

V fExp(const ConditionContext&, const V* a, int, int)
{
    return num(finite(std::exp(a[0].ToNumber()), "Exp"));
}

// Natural logarithm. The negated comparison also refuses NaN, which a plain x <= 0 would let
// through.
V fLog(const ConditionContext&, const V* a, int, int)
{
    const double x = a[0].ToNumber();
    if (!(x > 0.0))
        badArgument("Log", QStringLiteral("логарифм определён только для положительных чисел"));
    return num(std::log(x));
}

V fSqr(const ConditionContext&, const V* a, int, int)
{
    const double x = a[0].ToNumber();
    if (x < 0.0)
        badArgument("Sqr", QStringLiteral("корень из отрицательного числа"));
    return num(std::sqrt(x));
}

V fSgn(const ConditionContext&, const V* a, int, int)
{
    const double x = a[0].ToNumber();
    return num(x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0));
}

// Rounds down, unlike fFix, which cuts toward zero: -2.5 gives -3 here and -2 there.
V fInt(const ConditionContext&, const V* a, int, int)
{
    return num(std::floor(a[0].ToNumber()));
}

V fFix(const ConditionContext&, const V* a, int, int)
{
    return num(std::trunc(a[0].ToNumber()));
}

V fRound(const ConditionContext&, const V* a, int, int)
{
    const double x = a[0].ToNumber();
    const double step = std::fabs(a[1].ToNumber());
    if (step == 0.0)
        return num(x);
    double q = x / step;
    // Halves that binary fractions put a hair below .5 (2.675 / 0.01) still round away from zero.
    const double frac = std::fabs(q - std::trunc(q));
    // The tolerance grows with the quotient because the error of the division does too.
    if (std::fabs(frac - 0.5) < 1e-9 * std::max(1.0, std::fabs(q)))
        q = std::trunc(q) + (q < 0 ? -1.0 : 1.0);
    else
        q = std::round(q);
    // Back through 15 significant digits so that Round(2.675, 0.01) reads 2.68, not 2.6799999.
    return num(finite(QString::number(q * step, 'g', 15).toDouble(), "Round"));
}

// Returns the chosen argument itself, so texts and dates keep their kind; on a tie it is the first
// one.
V fMaximum(const ConditionContext&, const V* a, int, int)
{
    return V::Compare(a[0], a[1]) >= 0 ? a[0] : a[1];
}

V fMinimum(const ConditionContext&, const V* a, int, int)
{
    return V::Compare(a[0], a[1]) <= 0 ? a[0] : a[1];
}

// Looks at the first character alone, and an empty text gives 0. In Windows-1251 the Cyrillic
// capital А is 192; a character without a code there returns its Unicode number.
V fAsc(const ConditionContext&, const V* a, int, int)
{
    const QString s = a[0].ToText();
    if (s.isEmpty())
        return num(0);
    // Asc counts in the code page the tables are kept in.
    const int code = CharToCp1251(s[0]);
    return num(code >= 0 ? code : s[0].unicode());
}

V fChr(const ConditionContext&, const V* a, int, int)
{
    // The fraction is cut before the range test, so 255.9 is accepted as 255. The negated test
    // refuses NaN as well.
    const double d = std::trunc(a[0].ToNumber());
    if (!(d >= 0 && d <= 255))
        badArgument("Chr$", QStringLiteral("код символа должен быть от 0 до 255"));
    const int c = int(d);
    return text(QString(Cp1251ToChar((unsigned char)c)));
}

V fLen(const ConditionContext&, const V* a, int, int)
{
    return num(double(a[0].ToText().size()));
}

V fLCase(const ConditionContext&, const V* a, int, int)
{
    return text(a[0].ToText().toLower());
}

V fUCase(const ConditionContext&, const V* a, int, int)
{
    return text(a[0].ToText().toUpper());
}

// The test for n <= 0 is needed because QString::left returns the whole string for a negative
// count; fRight guards QString::right for the same reason.
V fLeft(const ConditionContext&, const V* a, int, int)
{
    const int n = intArg(a[1], "Left$");
    return text(n <= 0 ? QString() : a[0].ToText().left(n));
}

V fRight(const ConditionContext&, const V* a, int, int)
{
    const int n = intArg(a[1], "Right$");
    return text(n <= 0 ? QString() : a[0].ToText().right(n));
}

// Positions count from 1, and a smaller start is raised to 1: Mid$("abcdef", 0, 2) gives "ab". A
// length beyond the end gives what is left of the text.
V fMid(const ConditionContext&, const V* a, int, int)
{
    const QString s = a[0].ToText();
    const int start = std::max(1, intArg(a[1], "Mid$"));
    const int n = intArg(a[2], "Mid$");
    // A negative length must stop here, since QString::mid would take it as the rest of the
    // string.
    if (n <= 0 || start > s.size())
        return text(QString());
    return text(s.mid(start - 1, n));
}

// Removes just the ordinary blank; tabs and non-breaking spaces stay, and fRTrim does the same at
// the end.
V fLTrim(const ConditionContext&, const V* a, int, int)
{
    QString s = a[0].ToText();
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return text(s.mid(i));
}

V fRTrim(const ConditionContext&, const V* a, int, int)
{
    QString s = a[0].ToText();
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return text(s);
}

V fSpace(const ConditionContext&, const V* a, int, int)
{
    const int n = intArg(a[0], "Space$");
    // Checked before the string is built, as intArg alone would allow a text of a thousand million
    // blanks.
    if (n > kMaxText)
        badArgument("Space$", QStringLiteral("строка длиннее %1 символов").arg(kMaxText));
    return text(n <= 0 ? QString() : QString(n, u' '));
}

// Capitalises a letter at the start and after a character that is neither letter nor digit, and
// lowers the rest. "o'neil" becomes "O'Neil", while in "3rd" the digit keeps the "r" small.
V fProper(const ConditionContext&, const V* a, int, int)
{
    QString s = a[0].ToText();
    bool start = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isLetter()) {
            s[i] = start ? s[i].toUpper() : s[i].toLower();
            start = false;
        } else {
            start = !s[i].isDigit();
        }
    }
    return text(s);
}

// Returns a position counted from 1 in the whole text, or 0 when nothing is found: InStr(3,
// "abcabc", "b") gives 5. Case matters here, unlike in "=" and LIKE.
V fInStr(const ConditionContext&, const V* a, int, int)
{
    const int start = std::max(1, intArg(a[0], "InStr"));
    const QString s = a[1].ToText();
    const QString sub = a[2].ToText();
    if (start > s.size() + 1)
        return num(0);
    // An empty text is found at the start position itself, including the place just after the last
    // character.
    if (sub.isEmpty())
        return num(start);
    return num(double(s.indexOf(sub, start - 1, Qt::CaseSensitive) + 1));
}

// Qt's comparisons promise a sign, not a size, so the result is reduced to -1, 0 or 1.
int signOf(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

V fStringCompare(const ConditionContext&, const V* a, int, int)
{
    return num(signOf(a[0].ToText().compare(a[1].ToText(), Qt::CaseSensitive)));
}

// The order follows the locale of the running system, so the same two texts may compare
// differently on another machine; fStringCompare goes by character codes.
V fStringCompareIntl(const ConditionContext&, const V* a, int, int)
{
    return num(signOf(QString::localeAwareCompare(a[0].ToText(), a[1].ToText())));
}

V fStr(const ConditionContext&, const V* a, int, int)
{
    return text(a[0].ToText());
}

V fVal(const ConditionContext&, const V* a, int, int)
{
    if (a[0].IsNumber())
        return a[0];
    return num(V::LeadingNumber(a[0].ToText()));
}

V fFormat(const ConditionContext&, const V* a, int, int)
{
    return text(formatNumber(a[0].ToNumber(), a[1].ToText()));
}

// Groups the integer part and leaves the decimals as they are: -1234567.5 gives "-1,234,567.5".
// The minus is set aside first because groupThousands would count it as a digit.
V fFormatNumber(const ConditionContext&, const V* a, int, int)
{
    const QString t = V::NumberText(a[0].ToNumber());
    // A number written with an exponent has no plain integer part to group, so its text is
    // returned unchanged.
    if (t.contains(u'e'))
        return text(t);
    const bool negative = t.startsWith(u'-');
    const QString body = negative ? t.mid(1) : t;
    const qsizetype dot = body.indexOf(u'.');
    QString out = groupThousands(dot < 0 ? body : body.left(dot));
    if (dot >= 0)
        out += body.mid(dot);
    return text(negative ? u'-' + out : out);
}

// Takes out commas, blanks and non-breaking spaces and returns a text, not a number; the remaining
// characters are not checked.
V fDeformatNumber(const ConditionContext&, const V* a, int, int)
{
    QString s = a[0].ToText();
    s.remove(u',');
    s.remove(u' ');
    s.remove(QChar(0x00A0));
    return text(s);
}

// Reads the local date at each call, so rows evaluated on both sides of midnight can see different
// days.
V fCurDate(const ConditionContext&, const V*, int, int)
{
    return V::FromDate(QDate::currentDate());
}

V fDay(const ConditionContext&, const V* a, int, int)
{
    return num(dateArg(a[0], "Day").day());
}

V fMonth(const ConditionContext&, const V* a, int, int)
{
    return num(dateArg(a[0], "Month").month());
}

V fYear(const ConditionContext&, const V* a, int, int)
{
    return num(dateArg(a[0], "Year").year());
}

// Qt counts Monday as 1 and Sunday as 7, so the remainder moves Sunday to the front: 7 % 7 + 1 is
// 1, and Monday becomes 2.
V fWeekday(const ConditionContext&, const V* a, int, int)
{
    // 1 = Sunday ... 7 = Saturday.
    return num(dateArg(a[0], "Weekday").dayOfWeek() % 7 + 1);
}

V fFormatDate(const ConditionContext&, const V* a, int, int)
{
    return text(dateArg(a[0], "FormatDate$").toString(QStringLiteral("dd.MM.yyyy")));
}

V fStringToDate(const ConditionContext&, const V* a, int, int)
{
    return V::FromDate(dateArg(a[0], "StringToDate"));
}

// A row without an object has the area 0 instead of an error, so it can still be compared or
// summed. The unit arrives resolved in the last parameter; the text in a[1] is not read here.
// fPerimeter and fObjectLen work the same way.
V fArea(const ConditionContext& ctx, const V* a, int, int unit)
{
    const GeometryData* g = objectArg(a[0], "Area");
    return num(present(g) ? ctx.Area(*g, unit) : 0.0);
}

V fPerimeter(const ConditionContext& ctx, const V* a, int, int unit)
{
    const GeometryData* g = objectArg(a[0], "Perimeter");
    return num(present(g) ? ctx.Perimeter(*g, unit) : 0.0);
}

V fObjectLen(const ConditionContext& ctx, const V* a, int, int unit)
{
    const GeometryData* g = objectArg(a[0], "ObjectLen");
    return num(present(g) ? ctx.Length(*g, unit) : 0.0);
}

// Takes four coordinates as x1, y1, x2, y2 in the context's object coordinate system; they are not
// converted before they are measured.
V fDistance(const ConditionContext& ctx, const V* a, int, int unit)
{
    return num(ctx.Distance(a[0].ToNumber(), a[1].ToNumber(), a[2].ToNumber(), a[3].ToNumber(), unit));
}

V fObjectType(const ConditionContext&, const V* a, int, int)
{
    const GeometryData* g = objectArg(a[0], "ObjectType");
    return num(double(int(g ? g->Type : FeatureType::Null)));
}

// Wraps the context's centre in a Symbol so that the result can be an operand of a spatial test.
// Without an object the value is still an object, though a default one, and no type error arises.
V fCentroid(const ConditionContext& ctx, const V* a, int, int)
{
    const GeometryData* g = objectArg(a[0], "Centroid");
    GeometryData point;
    if (present(g)) {
        point.Type = FeatureType::Symbol;
        point.Anchor = ctx.Centre(*g);
    }
    return V::FromObject(std::move(point));
}

V fCentroidX(const ConditionContext& ctx, const V* a, int, int)
{
    const GeometryData* g = objectArg(a[0], "CentroidX");
    return num(present(g) ? ctx.Centre(*g).X : 0.0);
}

V fCentroidY(const ConditionContext& ctx, const V* a, int, int)
{
    const GeometryData* g = objectArg(a[0], "CentroidY");
    return num(present(g) ? ctx.Centre(*g).Y : 0.0);
}

// Builds a closed ring of five points in which the first corner is repeated at the end. The extent
// comes from the stored points, so for a text object it is not the rendered box.
V fMBR(const ConditionContext&, const V* a, int, int)
{
    const GeometryData* g = objectArg(a[0], "MBR");
    GeometryData box;
    if (present(g)) {
        const Rectangle r = g->PointBounds();
        box.Type = FeatureType::Region;
        box.Parts.append(PointList{
            {r.XMin, r.YMin}, {r.XMin, r.YMax}, {r.XMax, r.YMax}, {r.XMax, r.YMin}, {r.XMin, r.YMin}});
    }
    return V::FromObject(std::move(box));
}

V fBuffer(const ConditionContext& ctx, const V* a, int, int unit)
{
    const GeometryData* g = objectArg(a[0], "Buffer");
    // Returns before the resolution is read, so a row without an object gives a default object
    // whatever the other arguments are.
    if (!present(g))
        return V::FromObject(GeometryData());
    const int resolution = intArg(a[1], "Buffer");
    return V::FromObject(ctx.Buffer(*g, resolution, a[2].ToNumber(), unit));
}

constexpr ConditionUnitKind kNone = ConditionUnitKind::None;
constexpr ConditionUnitKind kDist = ConditionUnitKind::Distance;
constexpr ConditionUnitKind kArea = ConditionUnitKind::Area;

// Alphabetical by name (Find searches it in order; the table is small).
const ConditionFunction kFunctions[] = {
    {"Abs", 1, 1, 0, -1, kNone, fAbs},
    {"Acos", 1, 1, 0, -1, kNone, fAcos},
    {"Area", 2, 2, 1u, 1, kArea, fArea},
    {"Asc", 1, 1, 0, -1, kNone, fAsc},
    {"Asin", 1, 1, 0, -1, kNone, fAsin},
    {"Atn", 1, 1, 0, -1, kNone, fAtn},
    {"Buffer", 4, 4, 1u, 3, kDist, fBuffer},
    {"Centroid", 1, 1, 1u, -1, kNone, fCentroid},
    {"CentroidX", 1, 1, 1u, -1, kNone, fCentroidX},
    {"CentroidY", 1, 1, 1u, -1, kNone, fCentroidY},
    {"Chr$", 1, 1, 0, -1, kNone, fChr},
    {"Cos", 1, 1, 0, -1, kNone, fCos},
    {"CurDate", 0, 0, 0, -1, kNone, fCurDate},
    {"Day", 1, 1, 0, -1, kNone, fDay},
    {"DeformatNumber$", 1, 1, 0, -1, kNone, fDeformatNumber},
    {"Distance", 5, 5, 0, 4, kDist, fDistance},
    {"Exp", 1, 1, 0, -1, kNone, fExp},
    {"Fix", 1, 1, 0, -1, kNone, fFix},
    {"Format$", 2, 2, 0, -1, kNone, fFormat},
    {"FormatDate$", 1, 1, 0, -1, kNone, fFormatDate},
    {"FormatNumber$", 1, 1, 0, -1, kNone, fFormatNumber},
    {"InStr", 3, 3, 0, -1, kNone, fInStr},
    {"Int", 1, 1, 0, -1, kNone, fInt},
    {"LCase$", 1, 1, 0, -1, kNone, fLCase},
    {"Left$", 2, 2, 0, -1, kNone, fLeft},
    {"Len", 1, 1, 0, -1, kNone, fLen},
    {"Log", 1, 1, 0, -1, kNone, fLog},
    {"LTrim$", 1, 1, 0, -1, kNone, fLTrim},
    {"Maximum", 2, 2, 0, -1, kNone, fMaximum},
    {"MBR", 1, 1, 1u, -1, kNone, fMBR},
    {"Mid$", 3, 3, 0, -1, kNone, fMid},
    {"Minimum", 2, 2, 0, -1, kNone, fMinimum},
    {"Month", 1, 1, 0, -1, kNone, fMonth},
    {"ObjectLen", 2, 2, 1u, 1, kDist, fObjectLen},
    {"ObjectType", 1, 1, 1u, -1, kNone, fObjectType},
    {"Perimeter", 2, 2, 1u, 1, kDist, fPerimeter},
    {"Proper$", 1, 1, 0, -1, kNone, fProper},
    {"Right$", 2, 2, 0, -1, kNone, fRight},
    {"Round", 2, 2, 0, -1, kNone, fRound},
    {"RTrim$", 1, 1, 0, -1, kNone, fRTrim},
    {"Sgn", 1, 1, 0, -1, kNone, fSgn},
    {"Sin", 1, 1, 0, -1, kNone, fSin},
    {"Space$", 1, 1, 0, -1, kNone, fSpace},
    {"Sqr", 1, 1, 0, -1, kNone, fSqr},
    {"Str$", 1, 1, 0, -1, kNone, fStr},
    {"StringCompare", 2, 2, 0, -1, kNone, fStringCompare},
    {"StringCompareIntl", 2, 2, 0, -1, kNone, fStringCompareIntl},
    {"StringToDate", 1, 1, 0, -1, kNone, fStringToDate},
    {"Tan", 1, 1, 0, -1, kNone, fTan},
    {"UCase$", 1, 1, 0, -1, kNone, fUCase},
    {"Val", 1, 1, 0, -1, kNone, fVal},
    {"Weekday", 1, 1, 0, -1, kNone, fWeekday},
    {"Year", 1, 1, 0, -1, kNone, fYear},
};

} // namespace

// Compares the whole name in any case, and the "$" belongs to it: "chr$" is found, "chr" is not.
// Returns nullptr for an unknown name; the entry found lives as long as the program and is not to
// be freed.
const ConditionFunction* ConditionFunction::Find(QStringView name)
{
    for (const ConditionFunction& f : kFunctions)
        if (name.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Hands out the table itself, not a copy; count is set to its length, as the array carries no end
// mark.
const ConditionFunction* ConditionFunction::All(int& count)
{
    count = int(std::size(kFunctions));
    return kFunctions;
}

// Tries the general unit keywords first and the short names after them. The code found must also
// suit the kind: an area unit given where a length is measured is refused with the same error as
// an unknown name.
int ConditionUnitCode(const QString& name, ConditionUnitKind kind)
{
    int code = UnitFromKeyword(name);
    if (code < 0) {
        // Short names of the query vocabulary that coordinate-system clauses do not use.
        const QString t = name.trimmed().toLower();
        static const struct {
            const char16_t* name;
            int code;
        } shortNames[] = {{u"li", 30},    {u"ch", 31},    {u"rd", 32},
                          {u"sq li", 33}, {u"sq ch", 34}, {u"sq rd", 35}};
        for (const auto& s : shortNames)
            if (t == QStringView(s.name))
                code = s.code;
    }
    // Kinds other than Area are checked as distances, so None would be treated as a length here.
    const bool fits =
        code >= 0 && (kind == ConditionUnitKind::Area ? IsAreaUnit(code) : IsDistanceUnit(code));
    if (!fits) {
        const QString what =
            kind == ConditionUnitKind::Area ? QStringLiteral("площади") : QStringLiteral("длины");
        throw MapEngineError(QStringLiteral("Неизвестная единица измерения %1: \"%2\"").arg(what, name));
    }
    return code;
}

} // namespace engine
