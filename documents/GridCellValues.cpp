/*
 * Checks and reformats cell text by the field's type code, which GridFieldOf copies from the
 * engine's field definition together with the definition itself. CheckGridValue parses the typed
 * text, builds the form to store and, for number and date types, has the engine convert that form
 * before it answers true. GridNumericText goes the other way, from stored text to display. No
 * state is kept between calls.
 */
#include "documents/GridCellValues.h"

#include "core/base/Strings.h"
#include "core/gui/EditFilters.h"
#include "engine/Field.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

QString typeMessage(const QString& Value, const QString& Range)
{
    return QStringLiteral("Значение \"") + Value + QStringLiteral("\" не соответствует типу данных (") +
           Range + QStringLiteral(").");
}

// A finite number as the user types it ("." or "," before the decimals, no thousands separators, no
// "nan" or "inf").
bool parseNumber(const QString& Text, double& Value)
{
    return ReadTypedNumber(Text, Value);
}

// Both limits are inclusive. Parsing in 64 bits lets 2147483648 be read and then refused by the
// 32-bit limit instead of wrapping; text beyond 64 bits fails in toLongLong.
bool parseInteger(const QString& Text, qint64 Min, qint64 Max)
{
    bool ok = false;
    const qlonglong v = Text.trimmed().toLongLong(&ok, 10);
    return ok && v >= Min && v <= Max;
}

bool parseDate(const QString& Text, QDate& Date)
{
    const QString t = Text.trimmed();
    // The four-digit form is tried first. One or two digits are accepted for day and month.
    for (const char* format : {"d.M.yyyy", "d.M.yy"}) {
        Date = QDate::fromString(t, QString::fromLatin1(format));
        if (Date.isValid()) {
            // Qt reads a two-digit year as 19yy, so "1.2.49" gives 1949 and moves to 2049, while
            // "1.2.50" stays in 1950. The test for ".yy" does not match "d.M.yyyy", so years typed
            // in full are not shifted.
            if (QString::fromLatin1(format).endsWith(QStringLiteral(".yy")) && Date.year() < 1950)
                Date = Date.addYears(100);
            return true;
        }
    }
    return false;
}

// The engine must accept what the grid writes.
bool convertible(const TGridField& Field, const QString& Written)
{
    // The converted value is dropped; only whether the engine throws matters here.
    try {
        engine::Field::Convert(Written, Field.Def);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TGridField GridFieldOf(const engine::FieldDef& Def)
{
    TGridField f;
    f.Name = Def.Name;
    // The enum value is stored as a number, so the case labels in this file depend on the order of
    // engine::FieldType.
    f.Type = static_cast<int>(Def.Type);
    f.Def = Def;
    if (Def.Type == engine::FieldType::String)
        f.Width = Def.Width;
    if (Def.Type == engine::FieldType::Numeric) {
        f.Precision = Def.Width;
        f.Decimals = Def.Decimals;
    }
    return f;
}

// Written may already be changed when the result is false, for example when the engine refuses a
// parsed number. Use it only after true.
bool CheckGridValue(const TGridField& Field, const QString& Value, QString& Written, QString& Message)
{
    Message.clear();
    switch (Field.Type) {
    case 0:
        // Longer text is cut without a warning; a Width of 0 means no limit.
        Written = Field.Width > 0 ? Value.left(Field.Width) : Value;
        return true;
    case 1: {
        double v = 0;
        if (parseNumber(Value, v)) {
            // The engine is asked about the text with the field's decimals, not about the typed
            // one, because this is what gets stored.
            Written = FloatToStrFixed(Field.Decimals, v);
            if (convertible(Field, Written))
                return true;
        }
        Message = typeMessage(Value, NumericFieldMask(Field.Precision, Field.Decimals));
        return false;
    }
    case 2: {
        QDate d;
        if (parseDate(Value, d)) {
            // "5.3.24" is written as "05.03.2024".
            Written = d.toString(QStringLiteral("dd.MM.yyyy"));
            if (convertible(Field, Written))
                return true;
        }
        Message = typeMessage(Value, QStringLiteral("дд.мм.гггг"));
        return false;
    }
    case 3:
        if (parseInteger(Value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()) &&
            convertible(Field, Value)) {
            Written = Value;
            return true;
        }
        Message = typeMessage(Value, QStringLiteral("-2147483648 .. 2147483647"));
        return false;
    case 4:
        if (parseInteger(Value, -32768, 32767) && convertible(Field, Value)) {
            Written = Value;
            return true;
        }
        Message = typeMessage(Value, QStringLiteral("-32768 .. 32767"));
        return false;
    case 5: {
        double v = 0;
        if (parseNumber(Value, v)) {
            Written = FloatToStrGeneral(v);
            if (convertible(Field, Written))
                return true;
        }
        Message = typeMessage(Value, QStringLiteral("5.0x10^-324 .. 1.7x10^308"));
        return false;
    }
    case 6:
        // An exact match without trimming: " 1" is refused.
        if (Value == QStringLiteral("0") || Value == QStringLiteral("1")) {
            Written = Value;
            return true;
        }
        Message = typeMessage(Value, QStringLiteral("1 (да) .. 0 (нет)"));
        return false;
    default:
        Written = Value;
        return true;
    }
}

QString GridNumericText(const TGridField& Field, const QString& Stored)
{
    if (Stored.isEmpty())
        return Stored;
    double v = 0;
    // Stored text that is no number is shown unchanged, so the user still sees what the table
    // holds.
    if (!parseNumber(Stored, v))
        return Stored;
    return FloatToStrFixed(Field.Decimals, v);
}

int GridColumnChars(const TGridField& Field)
{
    switch (Field.Type) {
    case 0:
        return std::min(Field.Width, 50);
    case 1:
        return Field.Precision + 1;
    case 2:
        // The length of "dd.MM.yyyy".
        return 10;
    case 3:
        // "-2147483648" takes 11 characters, which leaves one over; likewise "-32768" takes 6 of
        // the 7 below.
        return 12;
    case 4:
        return 7;
    case 5:
        return 32;
    case 6:
        return 3;
    default:
        return 1;
    }
}

bool IsTypingChar(QChar C)
{
    const char16_t u = C.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    // Russian letters with ё and Ё, the Ukrainian і, ї, є, ґ with their capitals, and "№".
    if ((u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451)
        return true;
    if (u == 0x0456 || u == 0x0406 || u == 0x0457 || u == 0x0407 || u == 0x0454 || u == 0x0404 ||
        u == 0x0491 || u == 0x0490 || u == 0x2116)
        return true;
    // The remaining printable ASCII signs. The space is excluded by the lower bound, and a
    // backslash or a vertical bar does not start typing.
    if (u > 0x20 && u < 0x7F && u != '\\' && u != '|')
        return true;
    return false;
}
