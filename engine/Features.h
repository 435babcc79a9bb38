// A collection of map objects, counted from 1, with set semantics: adding an object that is
// already there (same layer and key, or the same unattached object) leaves it unchanged.
// Order = order of insertion. A collection remembers the layer it came from.
#pragma once

#include "engine/Feature.h"

#include <QHash>
#include <QList>
#include <memory>

namespace engine {

class Features {
public:
    Features() = default;
    explicit Features(const std::shared_ptr<engine::Layer>& source) : source_(source) {}

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.isEmpty(); }
    // 1..Count; throws MapEngineError outside. Item gives a reference to the member kept here.
    Feature& Item(int index);
    const Feature& Item(int index) const;

    // True when added (false when already present).
    bool Add(const Feature& f);
    bool Add(Feature&& f);
    // Room for n members in all, so that adding many does not move the ones already kept.
    void Reserve(int n);
    void Add(const Features& other);
    // True when removed.
    bool Remove(const Feature& f);
    void Remove(const Features& other);
    // Removes the stored object with this key (of any layer); true when one was removed.
    bool RemoveKey(int key);
    void RemoveAll();

    bool Contains(const Feature& f) const { return indexOf(f) >= 0; }
    int IndexOf(const Feature& f) const { return indexOf(f) + 1; } // 0 when absent

    Features Clone() const { return *this; }
    // This collection := other's members (the source layer stays).
    void Replace(const Features& other);
    // Keeps only the members that are also in `other`, in this collection's order.
    void Common(const Features& other);
    // Union of the members' extents; throws MapEngineError for an empty collection.
    Rectangle Bounds() const;

    engine::Layer* SourceLayer() const { return source_.lock().get(); }
    std::shared_ptr<engine::Layer> SourceLayerPtr() const { return source_.lock(); }
    void SetSourceLayer(const std::shared_ptr<engine::Layer>& l) { source_ = l; }

    QList<Feature>::const_iterator begin() const { return items_.begin(); }
    QList<Feature>::const_iterator end() const { return items_.end(); }

private:
    struct Id {
        quint64 layer;
        qint64 key; // row key for stored objects, -serial for unattached ones
        friend bool operator==(const Id&, const Id&) = default;
        friend size_t qHash(const Id& id, size_t seed = 0) { return qHashMulti(seed, id.layer, id.key); }
    };
    static Id idOf(const Feature& f);
    int indexOf(const Feature& f) const;
    void reindex();

    QList<Feature> items_;
    QHash<Id, int> index_; // id -> position (0-based)
    std::weak_ptr<engine::Layer> source_;
};

} // namespace engine
