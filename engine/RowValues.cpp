/*
 * Holds one row's values paired with their fields and converts between that form and a table's
 * column list. Computed fields take a place in the set but none in the stored columns, so the two
 * orders drift apart after the first computed field. Reading a stored row and the positional
 * fallback of ForColumns both step over them.
 */
#include "engine/RowValues.h"

#include "engine/MapEngineError.h"

#include <QVarLengthArray>

namespace engine {

RowValues::RowValues(const engine::Fields& fields)
{
    items_.reserve(fields.Count());
    for (const engine::Field& f : fields)
        items_.append(RowValue(f, QVariant()));
}

RowValues::RowValues(const engine::Fields& fields, const QList<QVariant>& columnValues)
{
    int column = 0;
    for (const engine::Field& f : fields) {
        // A computed field gets null and leaves the column counter alone: for fields A, computed
        // B, C, the second stored value goes to C.
        if (f.IsComputed()) {
            items_.append(RowValue(f, QVariant()));
            continue;
        }
        // A row shorter than the field list yields nulls for the rest.
        items_.append(RowValue(f, column < columnValues.size() ? columnValues[column] : QVariant()));
        ++column;
    }
}

RowValue& RowValues::Item(int index)
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер поля %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return items_[index - 1];
}

const RowValue& RowValues::Item(int index) const
{
    return const_cast<RowValues*>(this)->Item(index);
}

// Returns a 0-based index, unlike the 1-based Item, or -1 when no field matches.
int RowValues::indexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].Field().Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

RowValue& RowValues::Item(const QString& fieldName)
{
    const int i = indexOf(fieldName);
    if (i < 0)
        throw MapEngineError(QStringLiteral("Поле «%1» не найдено").arg(fieldName));
    return items_[i];
}

const RowValue& RowValues::Item(const QString& fieldName) const
{
    return const_cast<RowValues*>(this)->Item(fieldName);
}

QList<QVariant> RowValues::ForColumns(const QList<FieldDef>& columns) const
{
    // Each column's value here by name, found once; a set made from the table's own fields has
    // them in the same order, so each is looked for at its own place first (names are unique).
    QVarLengthArray<int, 32> named(columns.size());
    bool allNamed = true;
    for (int i = 0; i < columns.size(); ++i) {
        const QString& name = columns[i].Name;
        named[i] = i < items_.size() && items_[i].Field().Name().compare(name, Qt::CaseInsensitive) == 0
                       ? i
                       : indexOf(name);
        // One unmatched column switches the whole row to matching by position: columns A, B
        // against fields A, C give B the value of C.
        allNamed = allNamed && named[i] >= 0;
    }
    QList<const RowValue*> own;
    if (!allNamed)
        for (const RowValue& v : items_)
            if (!v.Field().IsComputed())
                own.append(&v);
    QList<QVariant> out;
    out.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const RowValue* v = nullptr;
        if (allNamed)
            v = &items_[named[i]];
        else if (i < own.size())
            v = own[i];
        // Columns beyond this set's own values become null.
        out.append(v ? Field::Convert(v->Data(), columns[i]) : QVariant());
    }
    return out;
}

} // namespace engine
