/*
 * Converts values between what callers supply and what a field of a given type holds, and turns
 * held values into display text. Convert deals with empty input first, then hands over to one
 * converter per kind of field; each returns a value of the field's kind or throws an error naming
 * the value and the field. ToText goes the other way and does not throw by itself. Neither one
 * checks a field's width.
 */
#include "engine/Field.h"

#include "engine/MapEngineError.h"

#include <QDate>
#include <cmath>
#include <limits>

namespace engine {

// The definition is a text one, so Convert on a computed field turns values into text.
Field Field::Computed(const QString& name, const QString& expression)
{
    Field f;
    f.def_.Name = name;
    f.def_.Type = FieldType::String;
    f.def_.Width = 254;
    f.expression_ = expression;
    return f;
}

namespace {

// Builds the error without throwing it, so that callers write the throw themselves and the
// compiler sees that the path ends there.
MapEngineError badValue(const QVariant& value, const FieldDef& def, const QString& what)
{
    return MapEngineError(
        QStringLiteral("Значение «%1» не подходит для поля «%2»: %3").arg(value.toString(), def.Name, what));
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

bool isReal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// An integer text: an optional sign and digits only ("1.5" and "1e3" are not integers).
bool integerText(const QString& t, qlonglong& out)
{
    bool ok = false;
    out = t.toLongLong(&ok);
    return ok;
}

// A number text: "." or "," before the decimals.
bool numberText(QString t, double& out)
{
    // Both marks become a point, so "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and is
    // refused: thousands separators are not supported.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

// Doubles are written with up to 15 significant digits, which hides binary noise: 0.1 + 0.2 gives
// "0.3". Logicals become "1" or "0" here, unlike the "T" and "F" that ToText gives for a logical
// field.
QVariant toText(const QVariant& value)
{
    if (isReal(value))
        return Field::ToText(value, FieldDef{QString(), FieldType::Float, 0, 0, false});
    // A logical turns into its digit, a date into day.month.year.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString();
}

// Reals lose their fraction (toward zero), texts must be whole numbers, logicals are 1 and 0.
QVariant toInteger(const QVariant& value, const FieldDef& def)
{
    const QString notInteger = QStringLiteral("ожидается целое число");
    qlonglong v = 0;
    if (isText(value)) {
        if (!integerText(value.toString().trimmed(), v))
            throw badValue(value, def, notInteger);
    } else if (isReal(value)) {
        // The fraction is dropped for real values only: 3.9 gives 3 and -3.9 gives -3, but the
        // text "3.9" has already been refused above.
        const double d = std::trunc(value.toDouble());
        // Checked before the cast, since casting a double outside the 64-bit range is undefined;
        // 9.0e18 lies just inside that range. The field's own limits are tested later.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            throw badValue(value, def, notInteger);
        v = static_cast<qlonglong>(d);
    } else if (value.typeId() == QMetaType::Bool) {
        v = value.toBool() ? 1 : 0;
    } else {
        bool ok = false;
        v = value.toLongLong(&ok);
        if (!ok)
            throw badValue(value, def, notInteger);
    }
    // Both integer types share this path and differ only in range: 40000 fits an Integer field and
    // is refused for a SmallInt one.
    const bool small = def.Type == FieldType::SmallInt;
    const qlonglong lo = small ? -32768 : std::numeric_limits<qint32>::min();
    const qlonglong hi = small ? 32767 : std::numeric_limits<qint32>::max();
    if (v < lo || v > hi)
        throw badValue(value, def, QStringLiteral("число вне допустимого диапазона"));
    return QVariant(static_cast<int>(v));
}

QVariant toReal(const QVariant& value, const FieldDef& def)
{
    double v = 0;
    bool ok = false;
    if (isText(value)) {
        ok = numberText(value.toString().trimmed(), v);
    } else if (value.typeId() == QMetaType::Bool) {
        v = value.toBool() ? 1 : 0;
        ok = true;
    } else {
        v = value.toDouble(&ok);
        ok = ok && std::isfinite(v);
    }
    if (!ok)
        throw badValue(value, def, QStringLiteral("ожидается число"));
    return v;
}

// Eight digits "yyyymmdd" of a number (its fraction dropped); an invalid date otherwise.
QDate dateOfNumber(double d)
{
    // The limits let through exactly eight digits before the decimal point, from 10000101 up to
    // just below 100000000. A number in range can still be no date: 20001301 has month 13, and
    // fromString returns an invalid date for it.
    if (!std::isfinite(d) || d < 10000101 || d >= 100000000)
        return {};
    return QDate::fromString(QString::number(qlonglong(std::trunc(d))), QStringLiteral("yyyyMMdd"));
}

// Texts day.month.year, "yyyymmdd" or "yyyy-mm-dd"; numbers "yyyymmdd".
QVariant toDate(const QVariant& value, const FieldDef& def)
{
    QDate d;
    switch (value.typeId()) {
    case QMetaType::QDate:
        // An invalid date object counts as empty and not as an error, unlike a text that cannot be
        // read as a date.
        return value.toDate().isValid() ? value : QVariant();
    case QMetaType::QDateTime:
        d = value.toDateTime().date();
        break;
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        // The first format that gives a valid date wins. "d.M.yyyy" takes days and months with or
        // without a leading zero.
        for (const char* format : {"d.M.yyyy", "yyyyMMdd", "yyyy-MM-dd"}) {
            d = QDate::fromString(t, QString::fromLatin1(format));
            if (d.isValid())
                break;
        }
        break;
    }
    default: {
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (ok && value.typeId() != QMetaType::Bool)
            d = dateOfNumber(n);
        break;
    }
    }
    if (!d.isValid())
        throw badValue(value, def, QStringLiteral("ожидается дата ДД.ММ.ГГГГ"));
    return d;
}

// "T", "true", "Y", "1", "-1", "да" and "F", "false", "N", "0", "нет" in any case; the numbers 1,
// -1 and 0. Anything else ("yes", 2) is refused rather than guessed.
QVariant toLogical(const QVariant& value, const FieldDef& def)
{
    if (value.typeId() == QMetaType::Bool)
        return value;
    const QString notLogical = QStringLiteral("ожидается логическое значение");
    if (!isText(value)) {
        bool ok = false;
        const double n = value.toDouble(&ok);
        // NaN equals none of the three numbers, so it is refused as well.
        if (!ok || !(n == 0 || n == 1 || n == -1))
            throw badValue(value, def, notLogical);
        return n != 0;
    }
    static const QStringList yes = {QStringLiteral("t"), QStringLiteral("true"), QStringLiteral("y"),
                                    QStringLiteral("1"), QStringLiteral("-1"),   QStringLiteral("да")};
    static const QStringList no = {QStringLiteral("f"), QStringLiteral("false"), QStringLiteral("n"),
                                   QStringLiteral("0"), QStringLiteral("нет")};
    // Texts are matched as whole words, so "1.0" is refused even though the number 1.0 is
    // accepted.
    const QString t = value.toString().trimmed().toLower();
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    throw badValue(value, def, notLogical);
}

} // namespace

QVariant Field::Convert(const QVariant& value) const
{
    return Convert(value, def_);
}

QVariant Field::Convert(const QVariant& value, const FieldDef& def)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Blank text means "no value" for every type but String, where an empty or blank text is a
    // value of its own and is kept.
    if (def.Type != FieldType::String && isText(value) && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (def.Type) {
    case FieldType::String:
        return toText(value);
    case FieldType::Integer:
    case FieldType::SmallInt:
        return toInteger(value, def);
    case FieldType::Numeric:
    case FieldType::Float:
        return toReal(value, def);
    case FieldType::Date:
        return toDate(value, def);
    case FieldType::Logical:
        return toLogical(value, def);
    }
    return value;
}

// An empty value gives an empty text. Dates and logicals come out in forms that Convert reads
// back: "T" becomes true again, and day.month.year is the first date format tried.
QString Field::ToText(const QVariant& value, const FieldDef& def)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (def.Type) {
    case FieldType::Numeric:
        // Integers get the decimals too: with Decimals = 2, 5 gives "5.00" and 2.5 gives "2.50". A
        // value already held as text is returned unchanged.
        if (value.canConvert<double>() && value.typeId() != QMetaType::QString)
            return QString::number(value.toDouble(), 'f', def.Decimals);
        return value.toString();
    case FieldType::Float:
        // Fifteen significant digits with no padding, so 2.5 stays "2.5"; very large or small
        // numbers switch to exponent form.
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case FieldType::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        return value.toString();
    case FieldType::Logical:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        return value.toString();
    default:
        return value.toString();
    }
}

} // namespace engine
