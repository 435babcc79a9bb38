/*
 * Turns OGR field definitions and feature values into the engine's own, and engine values back
 * into OGR fields. DefOf settles a column's engine type first; ValueOf and SetValue then choose
 * the conversion by that type, and look at the OGR type again only where one engine type can sit
 * on several kinds of column. Nothing is kept between calls. Text goes through one pair of helpers
 * that choose between UTF-8 and Windows-1251 by the caller's flag, so a column must be read and
 * written with the same flag.
 */
#include "engine/storage/OgrFields.h"

#include "engine/MapEngineError.h"
#include "engine/support/Cp1251.h"

#include <ogr_feature.h>

#include <QDate>

#include <cmath>
#include <cstring>

namespace engine {

namespace {
QString decode(const char* s, bool utf8)
{
    // strlen must not be given a null pointer, so a null string goes on with length 0.
    return utf8 ? QString::fromUtf8(s) : Cp1251Decode(s, s ? qsizetype(std::strlen(s)) : 0);
}

QByteArray encode(const QString& s, bool utf8)
{
    return utf8 ? s.toUtf8() : Cp1251Encode(s);
}
} // namespace

FieldDef OgrFields::DefOf(const OGRFieldDefn& fd, bool utf8)
{
    FieldDef d;
    d.Name = decode(fd.GetNameRef(), utf8);
    d.Width = std::max(0, fd.GetWidth());
    d.Decimals = std::max(0, fd.GetPrecision());
    switch (fd.GetType()) {
    case OFTInteger:
        d.Type = fd.GetSubType() == OFSTBoolean ? FieldType::Logical
                 : fd.GetSubType() == OFSTInt16 ? FieldType::SmallInt
                                                : FieldType::Integer;
        break;
    case OFTInteger64:
        d.Type = FieldType::Numeric;
        // Twenty characters hold any signed 64-bit value: 19 digits and a minus sign.
        if (d.Width <= 0)
            d.Width = 20;
        d.Decimals = 0;
        break;
    case OFTReal:
        // OGR gives width 0 when none is set: a real of width 12 becomes Numeric, one of width 0
        // Float.
        d.Type = d.Width > 0 ? FieldType::Numeric : FieldType::Float;
        break;
    case OFTDate:
        d.Type = FieldType::Date;
        break;
    default:
        d.Type = FieldType::String;
        break;
    }
    return d;
}

QVariant OgrFields::ValueOf(const OGRFeature& f, int i, const FieldDef& def, bool utf8)
{
    if (!f.IsFieldSetAndNotNull(i))
        return {};
    switch (def.Type) {
    case FieldType::String:
        return decode(f.GetFieldAsString(i), utf8);
    case FieldType::Integer:
    case FieldType::SmallInt:
        return f.GetFieldAsInteger(i);
    case FieldType::Numeric:
    case FieldType::Float:
        return f.GetFieldAsDouble(i);
    case FieldType::Date: {
        int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
        float ss = 0;
        const QDate date = f.GetFieldAsDateTime(i, &y, &m, &d, &hh, &mm, &ss, &tz) ? QDate(y, m, d) : QDate();
        // A value that cannot be read as a date, or is not in the calendar (month 0, for example),
        // becomes null.
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FieldType::Logical:
        if (f.GetFieldDefnRef(i)->GetType() == OFTString) {
            // An empty string gives its terminating zero here and so reads as false.
            const char c = f.GetFieldAsString(i)[0];
            return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '1';
        }
        return f.GetFieldAsInteger64(i) != 0;
    }
    return {};
}

void OgrFields::SetValue(OGRFeature& f, int i, const QVariant& v, const FieldDef& def, bool utf8)
{
    if (!v.isValid() || v.isNull()) {
        f.SetFieldNull(i);
        return;
    }
    const OGRFieldType ogr = f.GetFieldDefnRef(i)->GetType();
    switch (def.Type) {
    case FieldType::String:
        f.SetField(i, encode(v.toString(), utf8).constData());
        return;
    case FieldType::Integer:
    case FieldType::SmallInt:
        f.SetField(i, static_cast<GIntBig>(v.toLongLong()));
        return;
    case FieldType::Numeric:
    case FieldType::Float: {
        const double d = v.toDouble();
        if (ogr == OFTInteger || ogr == OFTInteger64) {
            // Whole numbers up to 9.0e15 are exact in a double (the limit is 2^53, about
            // 9.007e15), and the cast below cannot overflow. 12.5 throws because floor gives 12;
            // NaN throws too, as it differs from itself.
            if (d != std::floor(d) || std::fabs(d) > 9.0e15)
                throw MapEngineError(QStringLiteral("Значение %1 не помещается в целое поле \"%2\"")
                                         .arg(QString::number(d, 'g', 17), def.Name));
            f.SetField(i, static_cast<GIntBig>(d));
        } else {
            f.SetField(i, d);
        }
        return;
    }
    case FieldType::Date: {
        const QDate d = v.toDate();
        f.SetField(i, d.year(), d.month(), d.day());
        return;
    }
    case FieldType::Logical:
        if (ogr == OFTString)
            f.SetField(i, v.toBool() ? "T" : "F");
        else
            f.SetField(i, v.toBool() ? 1 : 0);
        return;
    }
}

} // namespace engine
