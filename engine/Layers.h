// The layers of a map in drawing order, counted from 1 = top. Adding at position p puts the new
// layer at p (Count+1 or more = bottom) and shifts the others down.
#pragma once

#include "engine/Layer.h"
#include "engine/LayerInfo.h"

#include <QList>
#include <memory>

namespace engine {

class Map;

class Layers {
public:
    explicit Layers(engine::Map* map) : map_(map) {}
    ~Layers();

    int Count() const { return static_cast<int>(items_.size()); }
    // 1..Count / exact name; throws MapEngineError when absent.
    Layer& Item(int index) const;
    Layer& Item(const QString& name) const;
    std::shared_ptr<Layer> ItemPtr(int index) const;
    // nullptr when absent; `caseSensitive` false for the program's own name matching.
    Layer* Find(const QString& name, bool caseSensitive = true) const;
    int IndexOf(const Layer* layer) const; // 0 when absent

    // Opens a MapInfo table (.tab) or a shapefile (.shp). Throws when it cannot be opened.
    Layer& Add(const QString& fileSpec, int position = 1);
    Layer& Add(const LayerInfo& info, int position = 1);
    // A temporary layer without fields accepting every object type (the cosmetic layer).
    Layer& CreateLayer(const QString& name, const QString& fileSpec = QString(), int position = 1);
    // A layer drawn by the program through the map's DrawUserLayer signal.
    Layer& AddUserDrawLayer(const QString& name, int position = 1);

    void Move(int from, int to);
    void Remove(int index);
    void Remove(const QString& name);
    void RemoveAll();
    // Clears the selection of every layer, hidden ones included.
    void ClearSelection();
    // Union of the extents of the layers holding objects; throws when no layer holds any.
    Rectangle Bounds() const;

    QList<std::shared_ptr<Layer>>::const_iterator begin() const { return items_.begin(); }
    QList<std::shared_ptr<Layer>>::const_iterator end() const { return items_.end(); }

private:
    Layer& insert(std::shared_ptr<Layer> layer, int position);
    std::shared_ptr<Layer> openTable(const LayerInfo& info);
    std::shared_ptr<Layer> openMemory(const LayerInfo& info);
    std::shared_ptr<Layer> createTable(const LayerInfo& info);
    std::shared_ptr<Layer> openRemote(const LayerInfo& info);
    void afterAdd(Layer& layer, const LayerInfo& info);

    engine::Map* map_;
    QList<std::shared_ptr<Layer>> items_;
};

} // namespace engine
