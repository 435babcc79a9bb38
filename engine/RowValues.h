// The attribute values of one row, counted from 1 in field order and looked up by name
// (any case). Setting a value converts it to the field's type and throws on impossible text;
// null reads "". Written to the table by Feature.Update, Layer.AddFeature and UpdateFeature.
#pragma once

#include "engine/Fields.h"

#include <QList>
#include <QVariant>

namespace engine {

class RowValue {
public:
    RowValue() = default;
    RowValue(const engine::Field& field, const QVariant& value) : field_(field), value_(value) {}

    const engine::Field& Field() const { return field_; }
    QString Value() const { return field_.ToText(value_); }
    QVariant Data() const { return value_; }
    // Converts to the field's type; throws MapEngineError and keeps the old value on failure.
    void SetValue(const QVariant& v) { value_ = field_.Convert(v); }

private:
    engine::Field field_;
    QVariant value_;
};

class RowValues {
public:
    RowValues() = default;
    // Null values for every field.
    explicit RowValues(const engine::Fields& fields);
    // Values of a stored row (in the table's column order).
    RowValues(const engine::Fields& fields, const QList<QVariant>& columnValues);

    int Count() const { return static_cast<int>(items_.size()); }
    RowValue& Item(int index);
    const RowValue& Item(int index) const;
    RowValue& Item(const QString& fieldName);
    const RowValue& Item(const QString& fieldName) const;

    // Values for a table with these columns: by name where a column of that name is here,
    // otherwise by position among this set's table columns (rows copied between tables of the
    // same layout); each converted to the column's type. Throws on an impossible value.
    QList<QVariant> ForColumns(const QList<FieldDef>& columns) const;

private:
    int indexOf(const QString& name) const;
    QList<RowValue> items_;
};

} // namespace engine
