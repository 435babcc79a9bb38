/*
 * Carries out the comparisons and conversions of condition values. Equals and Compare share
 * compareValues, which turns mixed kinds into simpler ones until both sides match or a logical or
 * a number meets a text. Texts become numbers in two steps: numberPrefix measures and checks,
 * convert computes. IndexKey depends on the same equality rules, so a change to them needs a
 * matching change there.
 */
#include "engine/condition/ConditionValue.h"

#include "engine/MapEngineError.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Length of the number at the start of `s` (sign, digits, point, exponent); 0 when there is none.
qsizetype numberPrefix(QStringView s)
{
    // Returns a length rather than a flag, so ParseNumber can demand that it covers the whole text
    // while LeadingNumber just cuts there.
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        ++digits;
    }
    // A point counts when a digit stands on either side: "5." and ".5" both give 2, a lone "."
    // gives 0.
    if (i < n && s[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype frac = 0;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') {
            ++j;
            ++frac;
        }
        if (digits + frac > 0) {
            i = j;
            digits += frac;
        }
    }
    if (digits == 0)
        return 0;
    // The exponent is taken only with at least one digit, so "3e" and "3e+" give 1 and the rest is
    // left as a tail.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        qsizetype exp = 0;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') {
            ++j;
            ++exp;
        }
        if (exp > 0)
            i = j;
    }
    return i;
}

// Converts an already validated number text without allocating.
bool convert(QStringView s, double& out)
{
    char buf[64];
    qsizetype k = 0;
    qsizetype i = 0;
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped.
    if (!s.isEmpty() && s[0] == u'+')
        i = 1;
    // At most 63 characters after the plus fit; a longer text is refused, not cut, since cutting
    // would change its value.
    if (s.size() - i >= qsizetype(sizeof buf))
        return false;
    // Narrowing to char loses nothing, because numberPrefix has let through only ASCII digits,
    // signs, the point and e or E.
    for (; i < s.size(); ++i)
        buf[k++] = char(s[i].unicode());
    const auto res = std::from_chars(buf, buf + k, out);
    if (res.ec == std::errc::result_out_of_range) {
        // Denormal underflow reads as zero, overflow is not a number of ours.
        if (std::isfinite(out))
            return true;
        return false;
    }
    return res.ec == std::errc() && res.ptr == buf + k && std::isfinite(out);
}

// 15 March 2024 gives 20240000 + 300 + 15 = 20240315, so numeric order is calendar order. An empty
// date gives 0.
double dateNumber(const QDate& d)
{
    if (!d.isValid())
        return 0.0;
    return double(d.year()) * 10000.0 + d.month() * 100.0 + d.day();
}

// Returns false, leaving out untouched, when the text is neither truth: "1" is true, but "1.0" or
// "2" is no logical.
bool parseLogicalText(const QString& s, bool& out)
{
    const QString t = s.trimmed();
    if (t.compare(u"T", Qt::CaseInsensitive) == 0 || t.compare(u"Y", Qt::CaseInsensitive) == 0 ||
        t.compare(u"TRUE", Qt::CaseInsensitive) == 0 || t == u"1") {
        out = true;
        return true;
    }
    if (t.compare(u"F", Qt::CaseInsensitive) == 0 || t.compare(u"N", Qt::CaseInsensitive) == 0 ||
        t.compare(u"FALSE", Qt::CaseInsensitive) == 0 || t == u"0") {
        out = false;
        return true;
    }
    return false;
}

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

QString objectTypeName(const GeometryData* g)
{
    if (!g)
        return QString();
    switch (g->Type) {
    case FeatureType::Region:
        return QStringLiteral("Region");
    case FeatureType::Polyline:
        return QStringLiteral("Polyline");
    case FeatureType::Symbol:
        return QStringLiteral("Point");
    case FeatureType::Text:
        return QStringLiteral("Text");
    case FeatureType::MultiPoint:
        return QStringLiteral("MultiPoint");
    case FeatureType::Collection:
        return QStringLiteral("Collection");
    case FeatureType::Mixed:
    case FeatureType::Unknown:
    case FeatureType::Null:
        break;
    }
    return QString();
}

[[noreturn]] void objectsNotComparable()
{
    throw MapEngineError(QStringLiteral("Объекты нельзя сравнивать операциями сравнения"));
}

// The ordering of two values, or the equality when `equalityOnly` (then 0 = equal, 1 = not).
int compareValues(const ConditionValue& a, const ConditionValue& b, bool equalityOnly)
{
    using K = ConditionValue::Kind;
    // Checked before the kinds are compared, so an object against a number or a text is refused as
    // well as two objects.
    if (a.IsObject() || b.IsObject())
        objectsNotComparable();
    const K ka = a.GetKind();
    const K kb = b.GetKind();
    if (ka == kb) {
        switch (ka) {
        case K::Number:
            return sign(a.Number() - b.Number());
        case K::String:
            return equalityOnly ? (a.String().compare(b.String(), Qt::CaseInsensitive) == 0 ? 0 : 1)
                                : a.String().compare(b.String(), Qt::CaseInsensitive);
        case K::Logical:
            return int(a.Logical()) - int(b.Logical());
        case K::Date:
            return sign(dateNumber(a.Date()) - dateNumber(b.Date()));
        case K::Object:
            break;
        }
        objectsNotComparable();
    }
    // Dates meet other kinds as the number YYYYMMDD; an empty date as an empty text.
    if (ka == K::Date && !a.Date().isValid())
        return compareValues(ConditionValue(), b, equalityOnly);
    if (kb == K::Date && !b.Date().isValid())
        return compareValues(a, ConditionValue(), equalityOnly);
    // Only valid dates may reach this conversion: an empty one would become 0 and equal the number
    // 0. A date against the text "20240315" goes on to the number and text rule below.
    if (ka == K::Date)
        return compareValues(ConditionValue::FromNumber(dateNumber(a.Date())), b, equalityOnly);
    if (kb == K::Date)
        return compareValues(a, ConditionValue::FromNumber(dateNumber(b.Date())), equalityOnly);
    // The other side can only be a number or a text here. A non-zero number counts as true, so
    // true equals 5.
    if (ka == K::Logical || kb == K::Logical) {
        const bool la = ka == K::Logical;
        const ConditionValue& other = la ? b : a;
        bool lv = la ? a.Logical() : b.Logical();
        bool ov = false;
        if (other.IsNumber())
            ov = other.Number() != 0.0;
        else if (!parseLogicalText(other.String(), ov))
            return 1; // a text that is no logical differs from both truths
        // Computed as logical minus other, then negated when the logical stood on the right: 0
        // against true gives r = 1 and returns -1.
        const int r = int(lv) - int(ov);
        return la ? r : -r;
    }
    // A number and a text.
    const bool na = ka == K::Number;
    // The difference is taken with the number first and turned round at the end if the text was on
    // the left. For "10" against 9, n - sv is -1, so the result is 1.
    const double n = na ? a.Number() : b.Number();
    const QString& s = na ? b.String() : a.String();
    double sv = 0;
    int r;
    if (ConditionValue::ParseNumber(s, sv))
        r = sign(n - sv);
    else
        r = ConditionValue::NumberText(n).compare(s, Qt::CaseInsensitive);
    return na ? r : -r;
}

} // namespace

ConditionValue ConditionValue::FromNumber(double v)
{
    ConditionValue r;
    r.kind_ = Kind::Number;
    r.number_ = v;
    return r;
}

ConditionValue ConditionValue::FromString(const QString& s)
{
    ConditionValue r;
    r.string_ = s;
    return r;
}

// The truth is kept in number_ as 1 or 0, which Logical() and ToCondition read.
ConditionValue ConditionValue::FromLogical(bool b)
{
    ConditionValue r;
    r.kind_ = Kind::Logical;
    r.number_ = b ? 1.0 : 0.0;
    return r;
}

ConditionValue ConditionValue::FromDate(const QDate& d)
{
    ConditionValue r;
    r.kind_ = Kind::Date;
    r.date_ = d;
    return r;
}

ConditionValue ConditionValue::FromObjectRef(const GeometryData* g)
{
    ConditionValue r;
    r.kind_ = Kind::Object;
    r.object_ = g;
    return r;
}

// Copies of the value share the geometry through owned_, so object_ stays valid in each copy
// without duplicating the data.
ConditionValue ConditionValue::FromObject(GeometryData g)
{
    ConditionValue r;
    r.kind_ = Kind::Object;
    r.owned_ = std::make_shared<const GeometryData>(std::move(g));
    r.object_ = r.owned_.get();
    return r;
}

QString ConditionValue::ToText() const
{
    switch (kind_) {
    case Kind::Number:
        return NumberText(number_);
    case Kind::String:
        return string_;
    case Kind::Logical:
        return Logical() ? QStringLiteral("T") : QStringLiteral("F");
    case Kind::Date:
        return date_.isValid() ? date_.toString(QStringLiteral("yyyyMMdd")) : QString();
    case Kind::Object:
        return objectTypeName(object_);
    }
    return QString();
}

// Texts never fail here, since only their leading number is used: "12abc" gives 12, though in a
// comparison it stays a text.
double ConditionValue::ToNumber() const
{
    switch (kind_) {
    case Kind::Number:
        return number_;
    case Kind::String:
        return LeadingNumber(string_);
    case Kind::Logical:
        return Logical() ? 1.0 : 0.0;
    case Kind::Date:
        return dateNumber(date_);
    case Kind::Object:
        break;
    }
    throw MapEngineError(QStringLiteral("Объект нельзя использовать как число"));
}

bool ConditionValue::ToCondition() const
{
    if (kind_ == Kind::Logical || kind_ == Kind::Number)
        return number_ != 0.0;
    if (kind_ == Kind::Object) // "obj" alone: the row has an object ("NOT obj": rows without one)
        return object_ && object_->Type != FeatureType::Null;
    throw MapEngineError(QStringLiteral("Условие должно давать логическое значение (истина или ложь)"));
}

bool ConditionValue::Equals(const ConditionValue& a, const ConditionValue& b)
{
    return compareValues(a, b, true) == 0;
}

int ConditionValue::Compare(const ConditionValue& a, const ConditionValue& b)
{
    return compareValues(a, b, false);
}

// Numbers, numeric texts and dates share the "n:" prefix because they can be equal: 5 and "5.0"
// both give "n:5". Equal keys do not prove equality, as numbers differing beyond 15 digits share
// one, so candidates still need Equals.
QString ConditionValue::IndexKey(const ConditionValue& v)
{
    switch (v.kind_) {
    case Kind::Number:
        return QStringLiteral("n:") + NumberText(v.number_);
    case Kind::String: {
        double d = 0;
        if (ParseNumber(v.string_, d))
            return QStringLiteral("n:") + NumberText(d);
        return QStringLiteral("s:") + v.string_.toCaseFolded();
    }
    case Kind::Date:
        // An empty date equals an empty text, so it gets the key that "" gets.
        if (!v.date_.isValid())
            return QStringLiteral("s:");
        return QStringLiteral("n:") + NumberText(dateNumber(v.date_));
    // True equals 1, 5 and "Y" alike, whose keys differ, so no single key could serve a logical.
    case Kind::Logical:
    case Kind::Object:
        break;
    }
    return QString();
}

bool ConditionValue::ParseNumber(QStringView text, double& out)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const QStringView s = text.mid(b, e - b);
    if (s.isEmpty())
        return false;
    // A tail after the number refuses the text: "12abc" has a prefix of 2 out of 5 characters.
    if (numberPrefix(s) != s.size())
        return false;
    return convert(s, out);
}

double ConditionValue::LeadingNumber(QStringView text)
{
    qsizetype b = 0;
    while (b < text.size() && isBlank(text[b]))
        ++b;
    const QStringView s = text.mid(b);
    const qsizetype n = numberPrefix(s);
    double out = 0;
    if (n == 0 || !convert(s.left(n), out))
        return 0.0;
    return out;
}

QString ConditionValue::NumberText(double v)
{
    if (v == 0.0)
        return QStringLiteral("0");
    // The range test keeps the cast to qint64 within bounds and sends infinities and NaN to the
    // general form. From 1e15 on, that form uses an exponent: "1e+15".
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

} // namespace engine
