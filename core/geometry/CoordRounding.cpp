#include "core/geometry/CoordRounding.h"

#include "core/settings/MapGlobal.h"
#include "core/coords/Projections.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Digits of a decimal text without sign and point: "12.345" -> whole "12", fraction "345".
struct Decimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

Decimal splitDecimal(const QString& text)
{
    Decimal d;
    QString t = text;
    if (t.startsWith(QLatin1Char('-'))) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    d.whole = point < 0 ? t : t.left(point);
    d.fraction = point < 0 ? QString() : t.mid(point + 1);
    if (d.whole.isEmpty())
        d.whole = QStringLiteral("0");
    return d;
}

// The value of whole + "." + the first `digits` decimals, raised by one unit of the last kept
// decimal (away from zero) when `up`; computed on the digits so that the result is the double
// nearest to the decimal.
double decimalValue(const Decimal& d, int digits, bool up)
{
    QString kept = d.fraction.left(digits);
    kept += QString(digits - kept.size(), QLatin1Char('0'));
    QString all = d.whole + kept;
    if (up) {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all.at(i) == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    const QString text = (d.negative ? QStringLiteral("-") : QString()) + all.left(all.size() - digits) +
                         (digits > 0 ? QStringLiteral(".") + all.right(digits) : QString());
    const double v = text.toDouble();
    return v == 0 ? 0.0 : v; // no negative zero
}

// The shortest text that reads back as the value, in fixed notation ("2.345", "100", "0.0001").
QString shortestText(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// The value with at most 15 significant digits, fixed notation, no trailing zeros.
QString text15(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    const QString e = QString::number(std::fabs(v), 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    const int intDigits = exponent + 1;
    QString out;
    if (intDigits <= 0)
        out = QStringLiteral("0.") + QString(-intDigits, QLatin1Char('0')) + digits;
    else if (digits.size() <= intDigits)
        out = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
    else
        out = digits.left(intDigits) + QLatin1Char('.') + digits.mid(intDigits);
    if (out.contains(QLatin1Char('.'))) {
        while (out.endsWith(QLatin1Char('0')))
            out.chop(1);
        if (out.endsWith(QLatin1Char('.')))
            out.chop(1);
    }
    return (v < 0 ? QStringLiteral("-") : QString()) + out;
}

} // namespace

namespace {

// TruncCoord by the text of the value with fifteen decimals: the rule as it was first written,
// kept for the values the exact integer reckoning below leaves to it.
double truncCoordByText(double Value)
{
    QString s = QString::number(Value, 'f', 15);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point >= 0)
        s.truncate(point + 6);
    return s.toDouble();
}

// The value's fifteen-decimal text cut after its fifth decimal, as a count of 0.00001 (the sign
// aside), reckoned exactly from the value's binary digits: |Value| = M / 2^Shift, the whole part
// of M * 100000 / 2^Shift, plus one where its remaining fraction shows as ten nines rounded up at
// the fifteenth decimal. False where that needs more than 128 bits or meets a tie.
bool truncatedHundredThousandths(double Value, long long& Count)
{
    int exponent = 0;
    const double mantissa = std::frexp(std::abs(Value), &exponent); // |Value| = mantissa * 2^exponent
    const int shift = 53 - exponent;
    if (shift < 1 || shift > 64)
        return false;
    const auto m = static_cast<__int128>(std::ldexp(mantissa, 53));
    const __int128 scaled = m * 100000;
    const __int128 whole = scaled >> shift;
    const __int128 rest = scaled - (whole << shift);
    // The rest, a fraction of 2^Shift, rounded to ten decimals (the sixth to the fifteenth of the
    // value), reaches one when rest * 2 * 10^10 >= 2^Shift * (2 * 10^10 - 1).
    const __int128 twice = rest * 20000000000LL;
    const __int128 bound = (static_cast<__int128>(1) << shift) * 19999999999LL;
    if (twice == bound)
        return false;
    const __int128 count = whole + (twice > bound ? 1 : 0);
    if (count >= (static_cast<__int128>(1) << 53))
        return false;
    Count = static_cast<long long>(count);
    return true;
}

// RoundCoord's rule (the value's shortest text cut after Digits decimals, raised by one unit of the
// last kept one when the next decimal is 5 or more, and read back) reckoned from the shortest
// digits in an integer; false where the kept digits do not fit one exactly (the text is used then).
bool roundShortestDigits(double Value, int Digits, double& Result)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
                                        1e13, 1e14, 1e15};
    if (Digits < 0 || Digits > 15)
        return false;
    char text[400];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, std::fabs(Value), std::chars_format::fixed);
    if (written.ec != std::errc())
        return false;
    const char* end = written.ptr;
    const char* point = std::find(static_cast<const char*>(text), end, '.');
    const char* fraction = point == end ? end : point + 1;
    if (end - fraction <= Digits) {
        Result = Value;
        return true;
    }
    constexpr unsigned long long Limit = 1ULL << 53;
    unsigned long long kept = 0;
    const auto take = [&kept](char Digit) {
        kept = kept * 10 + unsigned(Digit - '0');
        return kept < Limit;
    };
    for (const char* c = text; c < point; ++c)
        if (!take(*c))
            return false;
    for (int i = 0; i < Digits; ++i)
        if (!take(fraction[i]))
            return false;
    if (fraction[Digits] >= '5' && ++kept >= Limit)
        return false;
    const double r = double(kept) / Powers[Digits]; // both exact: the quotient is the nearest double
    Result = r == 0 ? 0.0 : (Value < 0 ? -r : r);
    return true;
}

} // namespace

double TruncCoord(double Value)
{
    if (!std::isfinite(Value))
        return Value;
    long long count = 0;
    double v = 0;
    if (Value == 0)
        v = 0;
    else if (truncatedHundredThousandths(Value, count))
        v = (Value < 0 ? -double(count) : double(count)) / 100000.0;
    else
        v = truncCoordByText(Value);
    const double r = std::nearbyint(v / 0.0001) / 10000.0; // the default rounding mode: halves to even
    return r == 0 ? 0.0 : r;
}

double RoundCoord(int Digits, double Value)
{
    if (Digits == -2)
        return Value;
    const bool apply = Digits >= 0 || PointCoordRoundToUse;
    if (Digits == -1)
        Digits = PointCoordRoundTo;
    if (!apply || !std::isfinite(Value))
        return Value;
    if (Digits == 0)
        return std::nearbyint(Value);
    if (Digits < 0)
        Digits = 0; // a mask without decimals: whole numbers, halves away from zero
    if (double rounded = 0; roundShortestDigits(Value, Digits, rounded))
        return rounded;
    const Decimal d = splitDecimal(shortestText(Value));
    if (d.fraction.size() <= Digits)
        return Value;
    return decimalValue(d, Digits, d.fraction.at(Digits) >= QLatin1Char('5'));
}

bool RoundValueByDigits(double& Value, int Digits)
{
    if (!std::isfinite(Value))
        return false;
    if (Digits < 0 || Digits > 4)
        return true;
    const QString s = text15(Value);
    if (!s.contains(QLatin1Char('.')))
        return true;
    const Decimal d = splitDecimal(s);
    const auto digitAt = [&d](int k) { // k-th decimal from 1; 0 beyond the end
        return k <= d.fraction.size() ? d.fraction.at(k - 1).unicode() : 0;
    };
    const char16_t next = digitAt(Digits + 1);
    bool up = next >= u'6' && next <= u'9';
    if (Digits <= 3 && next == u'5' && digitAt(Digits + 2) != u'0')
        up = true;
    Value = decimalValue(d, Digits, up);
    return true;
}

bool RoundXYByDigits(double& X, double& Y)
{
    double x = X;
    double y = Y;
    if (!RoundValueByDigits(x, CoordDigits) || !RoundValueByDigits(y, CoordDigits))
        return false;
    X = x;
    Y = y;
    return true;
}

void UseLocalCoordSys(engine::Map& Map, const engine::Point& Point)
{
    engine::CoordSys cs;
    MakeLocalCoordSys(cs, Point.X, Point.Y);
    Map.SetNumericCoordSys(cs);
}

void SetFeaturePoint(engine::Feature& Feature, engine::Map& Map, const engine::Point& Point)
{
    UseLocalCoordSys(Map, Point);
    Feature.SetPoint(engine::Point(RoundCoord(-1, Point.X), RoundCoord(-1, Point.Y)));
}

void SetPartPoints(engine::Feature& Feature, engine::Map& Map, const engine::Points& Points, int PartIndex)
{
    engine::Points& part = Feature.Parts().Item(PartIndex);
    const int set = std::min(Points.Count(), part.Count());
    for (int i = 1; i <= set; ++i) {
        const engine::Point p = Points.Item(i);
        part.Set(i, engine::Point(RoundCoord(-1, p.X), RoundCoord(-1, p.Y)));
    }
    // The map takes the local system of the last point looked at: the one after the part's last
    // when the list is longer. Made once, not for every point.
    if (const int last = std::min(Points.Count(), part.Count() + 1); last >= 1)
        UseLocalCoordSys(Map, Points.Item(last));
}

void RoundFeatureCoords(engine::Feature& Feature, const engine::Feature* Source, engine::Map& Map,
                        bool FirstPartOnly)
{
    // A copy of the source: with Source = Feature the parts change while they are read.
    const engine::Feature source = Source ? *Source : Feature;
    switch (Feature.Type()) {
    case engine::FeatureType::Region:
    case engine::FeatureType::Polyline: {
        const int count = Feature.Parts().Count();
        if (count < 1)
            return;
        const int last = std::min(FirstPartOnly ? 1 : count, source.Parts().Count());
        for (int p = 1; p <= last; ++p) {
            engine::PointList cut;
            for (const engine::Point& pt : source.Parts().Item(p).List())
                cut.append(engine::Point(TruncCoord(pt.X), TruncCoord(pt.Y)));
            SetPartPoints(Feature, Map, engine::Points(cut), p);
        }
        break;
    }
    case engine::FeatureType::Symbol:
    case engine::FeatureType::Text: {
        const engine::Point pt = source.Point();
        SetFeaturePoint(Feature, Map, engine::Point(TruncCoord(pt.X), TruncCoord(pt.Y)));
        break;
    }
    default:
        break;
    }
}

void FeatureCoordsToText(const engine::Feature& Feature, QString& Text)
{
    Text.clear();
    const auto add = [&Text](const engine::Point& p) {
        Text += QString::number(TruncCoord(p.X), 'f', 5) + QLatin1Char(',') +
                QString::number(TruncCoord(p.Y), 'f', 5) + QLatin1Char(';');
    };
    switch (Feature.Type()) {
    case engine::FeatureType::Region:
    case engine::FeatureType::Polyline:
        for (int p = 1; p <= Feature.Parts().Count(); ++p)
            for (const engine::Point& pt : Feature.Parts().Item(p).List())
                add(pt);
        break;
    case engine::FeatureType::Symbol:
    case engine::FeatureType::Text:
        add(Feature.Point());
        break;
    default:
        break;
    }
}
