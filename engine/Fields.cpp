/*
 * Keeps a list of fields that callers address from 1 and by name ignoring case. The typed Add
 * methods check width or digits where the type has them, build a FieldDef and pass through addDef
 * to Add, where the name is checked before the field is stored. Item and Remove share one range
 * check that throws instead of reading outside the list.
 */
#include "engine/Fields.h"

#include "engine/MapEngineError.h"

namespace engine {

Fields::Fields(const QList<FieldDef>& defs)
{
    // Appends directly, so the name checks of Add do not run for these definitions; if two names
    // are equal, IndexOf finds the first.
    for (const FieldDef& d : defs)
        items_.append(Field(d));
}

const Field& Fields::Item(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(QStringLiteral("Номер поля %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return items_[index - 1];
}

const Field& Fields::Item(const QString& name) const
{
    const int i = IndexOf(name);
    if (i == 0)
        throw MapEngineError(QStringLiteral("Поле «%1» не найдено").arg(name));
    return items_[i - 1];
}

int Fields::IndexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].Name().compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

void Fields::Add(const Field& f)
{
    // Trimming serves only this test: the name is stored with its spaces, and they count when
    // names are compared.
    if (f.Name().trimmed().isEmpty())
        throw MapEngineError(QStringLiteral("Пустое имя поля"));
    if (IndexOf(f.Name()) != 0)
        throw MapEngineError(QStringLiteral("Поле «%1» уже есть").arg(f.Name()));
    items_.append(f);
}

void Fields::addDef(const FieldDef& def)
{
    Add(Field(def));
}

void Fields::AddStringField(const QString& name, int width, bool indexed)
{
    if (width < 1 || width > 254)
        throw MapEngineError(QStringLiteral("Ширина поля «%1» должна быть от 1 до 254").arg(name));
    addDef({name, FieldType::String, width, 0, indexed});
}

void Fields::AddIntegerField(const QString& name, bool indexed)
{
    addDef({name, FieldType::Integer, 0, 0, indexed});
}

void Fields::AddSmallIntField(const QString& name, bool indexed)
{
    addDef({name, FieldType::SmallInt, 0, 0, indexed});
}

void Fields::AddNumericField(const QString& name, int precision, int decimals, bool indexed)
{
    // Decimals must stay below precision, so at least one digit remains before the separator: 10
    // with 2 passes, 5 with 5 is refused.
    if (precision < 1 || precision > 20 || decimals < 0 || decimals > 16 || decimals >= precision)
        throw MapEngineError(QStringLiteral("Неверная разрядность поля «%1»: %2 знаков, %3 после запятой")
                                 .arg(name)
                                 .arg(precision)
                                 .arg(decimals));
    addDef({name, FieldType::Numeric, precision, decimals, indexed});
}

void Fields::AddFloatField(const QString& name, bool indexed)
{
    addDef({name, FieldType::Float, 0, 0, indexed});
}

void Fields::AddDateField(const QString& name, bool indexed)
{
    addDef({name, FieldType::Date, 0, 0, indexed});
}

void Fields::AddLogicalField(const QString& name, bool indexed)
{
    addDef({name, FieldType::Logical, 0, 0, indexed});
}

void Fields::Remove(int index)
{
    // Called only for its range check, which throws before removeAt can get a bad index.
    Item(index);
    items_.removeAt(index - 1);
}

QList<FieldDef> Fields::ColumnDefs() const
{
    QList<FieldDef> out;
    for (const Field& f : items_)
        if (!f.IsComputed())
            out.append(f.Def());
    return out;
}

} // namespace engine
