/*
 * Keeps bound variables in a list searched through indexOf, so names differing only in case are
 * one variable. Features and plain values share these names.
 */
#include "engine/condition/Variables.h"

#include "engine/MapEngineError.h"

namespace engine {

int Variables::indexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Variables::Add(const QString& name, const engine::Feature& feature)
{
    Variable v{name, true, feature, QVariant()};
    const int i = indexOf(name);
    // Replacing in place keeps the variable's number for Item; the new spelling of the name is
    // taken too.
    if (i >= 0)
        items_[i] = v;
    else
        items_.append(v);
}

void Variables::AddValue(const QString& name, const QVariant& value)
{
    Variable v{name, false, engine::Feature(), value};
    const int i = indexOf(name);
    if (i >= 0)
        items_[i] = v;
    else
        items_.append(v);
}

// Later variables move down by one number; an unknown name is ignored.
void Variables::Remove(const QString& name)
{
    const int i = indexOf(name);
    if (i >= 0)
        items_.removeAt(i);
}

// The pointer leads into the list, so use it before the next change to the variables.
const Variables::Variable* Variables::Find(const QString& name) const
{
    const int i = indexOf(name);
    return i >= 0 ? &items_[i] : nullptr;
}

const Variables::Variable& Variables::Item(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(
            QStringLiteral("Номер переменной %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return items_[index - 1];
}

} // namespace engine
