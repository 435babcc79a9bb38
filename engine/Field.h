// One column of a dataset: a column of the table (its source column is its own name) or a
// computed column (an expression of the search language, source column empty).
// Field::Convert is the engine's one conversion of a value to a field's type: setting a value,
// copying rows between tables and writing rows to table files all go through it.
//
// Rules of Convert (null gives null; so does a blank text for every type but string):
//   string:   a text as is; a real in its shortest exact form with "."; a logical "1" or "0"; a date
//             "dd.MM.yyyy";
//   integer, small integer: a real loses its fraction toward zero (12.7 gives 12, -12.7 gives -12);
//             a text must be a whole number ("1.5", "1e3" and "abc" are refused); a logical is 1 or
//             0; values beyond 32 bits (small integers: -32768..32767) are refused;
//   numeric, float: a text with "." or "," before the decimals; a logical is 1 or 0;
//   date:     a text day.month.year ("d.M.yyyy"), "yyyyMMdd" or "yyyy-MM-dd"; a number yyyymmdd
//             (its fraction dropped); a date-time its date; an invalid date null;
//   logical:  T, true, Y, 1, -1, да and F, false, N, 0, нет in any case; the numbers 1, -1 and 0;
//             anything else ("yes", 2) is refused.
// A value that does not convert throws MapEngineError naming the value and the field.
//
// Text forms (ToText): string as is; integers in decimal; numeric with its decimals; float its
// shortest exact form with "."; date "dd.MM.yyyy"; logical "T"/"F"; null "".
#pragma once

#include "engine/storage/TableStorage.h"

#include <QString>
#include <QVariant>

namespace engine {

class Field {
public:
    Field() = default;
    // A table column.
    explicit Field(const FieldDef& def) : def_(def), source_(def.Name) {}
    // A computed column.
    static Field Computed(const QString& name, const QString& expression);

    QString Name() const { return def_.Name; }
    FieldType Type() const { return def_.Type; }
    int TypeCode() const { return static_cast<int>(def_.Type); }
    int Width() const { return def_.Width; }
    // Digits of a decimal (numeric) field, 0 for the other types.
    int Precision() const { return def_.Type == FieldType::Numeric ? def_.Width : 0; }
    int Decimals() const { return def_.Decimals; }
    bool Indexed() const { return def_.Indexed; }
    // The table column behind the field; empty for computed fields (they are never copied).
    QString SourceColumn() const { return source_; }
    bool IsComputed() const { return source_.isEmpty(); }
    QString Expression() const { return expression_; }

    const FieldDef& Def() const { return def_; }

    // Converts a value (text or any variant) to this field's type; null for "" and null.
    // Throws MapEngineError when the text cannot be such a value (letters into an integer).
    QVariant Convert(const QVariant& value) const;
    static QVariant Convert(const QVariant& value, const FieldDef& def);
    // Text form of a stored value of this field.
    QString ToText(const QVariant& value) const { return ToText(value, def_); }
    static QString ToText(const QVariant& value, const FieldDef& def);

private:
    FieldDef def_;
    QString source_;
    QString expression_;
};

} // namespace engine
