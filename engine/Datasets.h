// The datasets of a map, counted from 1, looked up by exact name.
#pragma once

#include "engine/Dataset.h"

#include <QList>
#include <memory>

namespace engine {

class Datasets {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    Dataset& Item(int index) const;
    Dataset& Item(const QString& name) const; // exact name; throws when absent
    Dataset* Find(const QString& name, bool caseSensitive = true) const;

    // Type 6 (layer dataset) only; the name defaults to the layer's. A second dataset of the same
    // name throws MapEngineError.
    Dataset& Add(int type, Layer& layer, const QString& name = QString());
    void Remove(int index);
    void Remove(const QString& name);
    void RemoveAll() { items_.clear(); }
    // Drops the datasets of a layer (the layer is being removed).
    void RemoveForLayer(const Layer* layer);
    QList<Dataset*> ForLayer(const Layer* layer) const;

private:
    QList<std::shared_ptr<Dataset>> items_;
};

} // namespace engine
