/*
 * Keeps the list of datasets, each bound to a layer, and finds them by number from 1 or by name.
 * Adding checks the kind, the name and the layer before anything is stored, so a refused call
 * leaves the list as it was. Removal works by number, by name or for a whole layer.
 */
#include "engine/Datasets.h"

#include "engine/Layer.h"
#include "engine/MapEngineError.h"

namespace engine {

Dataset& Datasets::Item(int index) const
{
    if (index < 1 || index > Count())
        throw MapEngineError(
            QStringLiteral("Номер набора данных %1 вне диапазона 1..%2").arg(index).arg(Count()));
    return *items_[index - 1];
}

Dataset& Datasets::Item(const QString& name) const
{
    Dataset* d = Find(name);
    if (!d)
        throw MapEngineError(QStringLiteral("Набор данных «%1» не найден").arg(name));
    return *d;
}

// Returns null when nothing matches, which lets Add test for a free name without an exception.
Dataset* Datasets::Find(const QString& name, bool caseSensitive) const
{
    for (const auto& d : items_)
        if (d->Name().compare(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return d.get();
    return nullptr;
}

// An empty name falls back to the layer's name, so adding the same layer twice without a name
// fails on the second call. The layer must already be owned by a shared_ptr, as shared_from_this
// requires.
Dataset& Datasets::Add(int type, Layer& layer, const QString& name)
{
    if (type != 6)
        throw MapEngineError(QStringLiteral("Тип набора данных %1 не поддерживается").arg(type));
    const QString n = name.isEmpty() ? layer.Name() : name;
    if (Find(n))
        throw MapEngineError(QStringLiteral("Набор данных «%1» уже есть").arg(n));
    if (layer.IsUserDrawn() || layer.RasterSource())
        throw MapEngineError(QStringLiteral("Слой «%1» не содержит таблицы").arg(layer.Name()));
    items_.append(std::make_shared<Dataset>(n, layer.shared_from_this()));
    return *items_.back();
}

void Datasets::Remove(int index)
{
    // Called only for its range check, which throws before removeAt could get a bad index.
    Item(index);
    items_.removeAt(index - 1);
}

void Datasets::Remove(const QString& name)
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->Name() == name) {
            items_.removeAt(i);
            return;
        }
    throw MapEngineError(QStringLiteral("Набор данных «%1» не найден").arg(name));
}

void Datasets::RemoveForLayer(const Layer* layer)
{
    // Runs backwards because removal shifts later items down: removing item 2 moves item 3 into
    // its place, and a forward loop would skip it. Datasets whose layer is already gone are
    // dropped too.
    for (int i = items_.size() - 1; i >= 0; --i) {
        auto l = items_[i]->LayerPtr();
        if (!l || l.get() == layer)
            items_.removeAt(i);
    }
}

// The pointers do not own the datasets, so they must not be kept past a removal from the list.
QList<Dataset*> Datasets::ForLayer(const Layer* layer) const
{
    QList<Dataset*> out;
    for (const auto& d : items_)
        if (d->Layer() == layer)
            out.append(d.get());
    return out;
}

} // namespace engine
