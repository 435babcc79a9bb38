#include "engine/Field.h"

#include "engine/MapEngineError.h"

#include <QDate>
#include <cmath>
#include <limits>

namespace engine {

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
MapEngineError badValue(const QString& text, const FieldDef& def, const QString& what)
{
    return MapEngineError(
        QStringLiteral("Значение «%1» не подходит для поля «%2»: %3").arg(text, def.Name, what));
}

double parseDouble(const QString& t, const FieldDef& def)
{
    QString s = t.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw badValue(t, def, QStringLiteral("ожидается число"));
    return v;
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
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = value.toString();
    if (isText && text.trimmed().isEmpty() && def.Type != FieldType::String)
        return QVariant();
    switch (def.Type) {
    case FieldType::String:
        if (value.typeId() == QMetaType::Double)
            return Field::ToText(value, FieldDef{def.Name, FieldType::Float, 0, 0, false});
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        return text;
    case FieldType::Integer:
    case FieldType::SmallInt: {
        qlonglong v = 0;
        if (isText) {
            bool ok = false;
            v = text.trimmed().toLongLong(&ok);
            if (!ok)
                throw badValue(text, def, QStringLiteral("ожидается целое число"));
        } else if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || d != std::floor(d))
                throw badValue(text, def, QStringLiteral("ожидается целое число"));
            v = static_cast<qlonglong>(d);
        } else {
            bool ok = false;
            v = value.toLongLong(&ok);
            if (!ok)
                throw badValue(text, def, QStringLiteral("ожидается целое число"));
        }
        const qlonglong lo = def.Type == FieldType::SmallInt ? -32768 : std::numeric_limits<qint32>::min();
        const qlonglong hi = def.Type == FieldType::SmallInt ? 32767 : std::numeric_limits<qint32>::max();
        if (v < lo || v > hi)
            throw badValue(text, def, QStringLiteral("число вне допустимого диапазона"));
        return QVariant(static_cast<int>(v));
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        const double v = isText ? parseDouble(text, def) : value.toDouble();
        if (!std::isfinite(v))
            throw badValue(text, def, QStringLiteral("ожидается число"));
        return v;
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        const QString t = text.trimmed();
        for (const char* fmt : {"dd.MM.yyyy", "yyyyMMdd", "yyyy-MM-dd", "d.M.yyyy"}) {
            const QDate d = QDate::fromString(t, QString::fromLatin1(fmt));
            if (d.isValid())
                return d;
        }
        throw badValue(text, def, QStringLiteral("ожидается дата ДД.ММ.ГГГГ"));
    }
    case FieldType::Logical: {
        if (value.typeId() == QMetaType::Bool)
            return value;
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1") ||
            t == QLatin1String("-1") || t == QStringLiteral("да") || t == QLatin1String("y"))
            return true;
        if (t == QLatin1String("f") || t == QLatin1String("false") || t == QLatin1String("0") ||
            t == QStringLiteral("нет") || t == QLatin1String("n"))
            return false;
        throw badValue(text, def, QStringLiteral("ожидается логическое значение"));
    }
    }
    return value;
}

QString Field::ToText(const QVariant& value, const FieldDef& def)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (def.Type) {
    case FieldType::Numeric:
        if (value.canConvert<double>() && value.typeId() != QMetaType::QString)
            return QString::number(value.toDouble(), 'f', def.Decimals);
        return value.toString();
    case FieldType::Float:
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
