// One column of a dataset: a column of the table (its source column is its own name) or a
// computed column (an expression of the search language, source column empty).
// Value conversion to and from text for every field type lives here.
//
// Text forms (what Value gives and what setting a value accepts):
//   string as is; integers in decimal; numeric with its decimals; float shortest exact form,
//   with "." (a "," is accepted when setting); date "dd.MM.yyyy" (also "yyyyMMdd" and
//   "yyyy-MM-dd" when setting); logical "T"/"F" (also true/false, 1/0, да/нет, -1 when setting).
//   Null reads "" and an empty text sets null.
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
