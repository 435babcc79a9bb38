// A packed R-tree over the bounding boxes of a layer's features (ids = row keys): built in one
// pass by sort-tile-recursive packing, with later inserts kept in a small side list and removals
// marked, repacked when the side list grows. Queries visit only the nodes that meet the window.
// A large tree takes later inserts into a second index of the same kind instead, and is packed
// anew with it only when that one outgrows it: a few thousand objects added to a table of a
// hundred thousand do not pack the whole table again.
#pragma once

#include "engine/geometry/Rectangle.h"
#include "engine/support/LargeAllocator.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    void Build(const std::vector<Entry>& entries) { Build(entries.data(), entries.size()); }
    void Build(const Entry* entries, size_t count);
    // The same from `count` ids and their boxes, asked for by id (a few times each, from several
    // threads at once): a table that keeps its rows' boxes lends them, rather than a copy of all
    // of them being made.
    void Build(const int* ids, size_t count, const std::function<Rectangle(int id)>& boxOf);
    void Clear();

    void Insert(int id, const Rectangle& box);
    // No-op for an id that is not in the index.
    void Remove(int id);
    void Update(int id, const Rectangle& box)
    {
        Remove(id);
        Insert(id, box);
    }

    int Count() const { return live_ + (recent_ ? recent_->Count() : 0); }
    bool Contains(int id) const;

    // Ids whose box meets the window (touching counts), in no particular order.
    void Query(const Rectangle& window, std::vector<int>& out) const;
    // Same, sorted ascending (stored order for row keys).
    std::vector<int> QuerySorted(const Rectangle& window) const;

    // The least and greatest id under a node (used by queries).
    struct IdSpan {
        int Lo, Hi;
    };

private:
    struct Box {
        double x0, y0, x1, y1;
    };
    static constexpr int LevelBits = 4;
    static constexpr int NodeSize = 1 << LevelBits;
    // The boxes of one node's children, coordinate by coordinate, so that all of them are tested
    // against a window in a few vector operations. Unused slots hold NaN (never meets).
    struct alignas(64) Block {
        double x0[NodeSize], y0[NodeSize], x1[NodeSize], y1[NodeSize];
    };

    // Source: Rectangle Box(size_t i) const and int Id(size_t i) const for i < n.
    template <class Source> void pack(const Source& source, size_t n);
    // Every live entry, of the second index too, appended to out.
    void collect(LargeVector<Entry>& out) const;
    void repack();
    int& slotOf(int id); // grows leafOf_ as needed
    static Box boxAt(const LargeVector<Block>& level, size_t i);
    // Bit i: child i meets w; `inside` (when given) gets the children wholly within w.
    static uint32_t meetMask(const Block& b, const Box& w, uint32_t* inside);
    template <class Sink> void query(const Rectangle& window, Sink& sink) const;
    template <class Sink> void queryNode(int level, size_t node, const Box& w, Sink& sink) const;

    // levels_[0]: the leaf boxes, NodeSize to a block; levels_[k]: the boxes of the nodes of level
    // k (each over NodeSize items of level k - 1), likewise in blocks; the top level has one box.
    std::vector<LargeVector<Block>> levels_;
    std::vector<size_t> counts_;             // boxes per level
    std::vector<LargeVector<IdSpan>> spans_; // spans_[k][i]: the ids under node i of level k (k >= 1)
    LargeVector<int> ids_;                   // leaf ids, in the order of levels_[0]
    LargeVector<uint8_t> dead_;              // leaf removed
    LargeVector<int> leafOf_;                // id -> leaf position, or -2 - position in extra_, or -1
    std::vector<Entry> extra_;               // inserted since the last packing
    std::unique_ptr<SpatialIndex> recent_;   // inserted since the last packing of a large tree
    int live_ = 0;
    int deadCount_ = 0;
    bool voids_ = false; // some leaf box has a NaN coordinate
};

} // namespace engine
