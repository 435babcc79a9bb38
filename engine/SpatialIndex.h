// A packed R-tree over the bounding boxes of a layer's features (ids = row keys): built in one
// pass by sort-tile-recursive packing, with later inserts kept in a small side list and removals
// marked, repacked when the side list grows. Queries visit only the nodes that meet the window.
#pragma once

#include "engine/Rectangle.h"

#include <cstdint>
#include <vector>

namespace engine {

class SpatialIndex {
public:
    struct Entry {
        Rectangle Box;
        int Id = 0;
    };

    SpatialIndex() = default;
    // Replaces the whole content; ids must be unique and non-negative.
    void Build(std::vector<Entry> entries);
    void Clear();

    void Insert(int id, const Rectangle& box);
    // No-op for an id that is not in the index.
    void Remove(int id);
    void Update(int id, const Rectangle& box)
    {
        Remove(id);
        Insert(id, box);
    }

    int Count() const { return live_; }
    bool Contains(int id) const;

    // Ids whose box meets the window (touching counts), in no particular order.
    void Query(const Rectangle& window, std::vector<int>& out) const;
    // Same, sorted ascending (stored order for row keys).
    std::vector<int> QuerySorted(const Rectangle& window) const;

private:
    struct Box {
        double x0, y0, x1, y1;
    };
    static constexpr int NodeSize = 16;

    void pack(std::vector<Entry>& entries);
    int& slotOf(int id); // grows leafOf_ as needed
    void queryNode(int level, int node, const Box& w, std::vector<int>& out) const;

    std::vector<std::vector<Box>> levels_; // levels_[0]: leaf boxes; higher: node boxes of NodeSize children
    std::vector<int> ids_;                 // leaf ids, parallel to levels_[0]
    std::vector<uint8_t> dead_;            // leaf removed
    std::vector<int> leafOf_;              // id -> leaf position, or -2 - position in extra_, or -1
    std::vector<Entry> extra_;             // inserted since the last packing
    int live_ = 0;
    int deadCount_ = 0;
};

} // namespace engine
