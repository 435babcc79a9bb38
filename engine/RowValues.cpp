#include "engine/RowValues.h"

#include "engine/MapEngineError.h"

namespace engine {

RowValues::RowValues(const engine::Fields& fields)
{
    for (const engine::Field& f : fields)
        items_.append(RowValue(f, QVariant()));
}

RowValues::RowValues(const engine::Fields& fields, const QList<QVariant>& columnValues)
{
    int column = 0;
    for (const engine::Field& f : fields) {
        if (f.IsComputed()) {
            items_.append(RowValue(f, QVariant()));
            continue;
        }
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
    QList<const RowValue*> own;
    for (const RowValue& v : items_)
        if (!v.Field().IsComputed())
            own.append(&v);
    bool allNamed = true;
    for (const FieldDef& c : columns)
        if (indexOf(c.Name) < 0)
            allNamed = false;
    QList<QVariant> out;
    out.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const RowValue* v = nullptr;
        if (allNamed)
            v = &items_[indexOf(columns[i].Name)];
        else if (i < own.size())
            v = own[i];
        out.append(v ? Field::Convert(v->Data(), columns[i]) : QVariant());
    }
    return out;
}

} // namespace engine
