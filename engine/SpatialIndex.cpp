/*
 * Finds the ids whose boxes meet a window, using a tree of boxes packed into flat arrays plus a
 * short unsorted side list. Tree nodes hold no pointers: the children of node i start at i *
 * NodeSize one level down, so positions must not shift between packings. For that reason removal
 * only marks a leaf dead, and insertion goes to the side list. leafOf_ ties an id to its current
 * place and has to be updated with each move. Insert triggers repacking, which gathers the live
 * entries from both places and rebuilds everything.
 */
#include "engine/SpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
inline bool meets(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1,
                  double by1)
{
    return ax0 <= bx1 && ax1 >= bx0 && ay0 <= by1 && ay1 >= by0;
}
} // namespace

void SpatialIndex::Clear()
{
    levels_.clear();
    ids_.clear();
    dead_.clear();
    leafOf_.clear();
    extra_.clear();
    live_ = 0;
    deadCount_ = 0;
}

void SpatialIndex::Build(std::vector<Entry> entries)
{
    Clear();
    pack(entries);
}

// Reorders the caller's vector and resets all state. The id table is sized by the largest id, not
// by the number of entries, so ids should stay reasonably dense.
void SpatialIndex::pack(std::vector<Entry>& entries)
{
    const size_t n = entries.size();
    // Sort-tile-recursive: vertical slices by centre x, each slice sorted by centre y.
    auto cx = [](const Entry& e) { return e.Box.XMin + e.Box.XMax; };
    // The sum of two edges is twice the centre, which sorts the same without a division.
    auto cy = [](const Entry& e) { return e.Box.YMin + e.Box.YMax; };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return cx(a) < cx(b); });
    const size_t leaves = (n + NodeSize - 1) / NodeSize;
    const size_t slices = std::max<size_t>(1, static_cast<size_t>(std::ceil(std::sqrt(double(leaves)))));
    // With 1000 entries there are 63 leaf groups, hence 8 slices of up to 128 entries, the last
    // holding 104.
    const size_t perSlice = slices * NodeSize;
    for (size_t s = 0; s < n; s += perSlice) {
        auto end = entries.begin() + std::min(n, s + perSlice);
        std::sort(entries.begin() + s, end, [&](const Entry& a, const Entry& b) { return cy(a) < cy(b); });
    }

    levels_.assign(1, {});
    levels_[0].reserve(n);
    ids_.resize(n);
    dead_.assign(n, 0);
    int maxId = -1;
    for (const Entry& e : entries)
        maxId = std::max(maxId, e.Id);
    leafOf_.assign(static_cast<size_t>(maxId + 1), -1);
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = entries[i];
        levels_[0].push_back({e.Box.XMin, e.Box.YMin, e.Box.XMax, e.Box.YMax});
        ids_[i] = e.Id;
        leafOf_[static_cast<size_t>(e.Id)] = static_cast<int>(i);
    }
    while (levels_.back().size() > 1) {
        // This reference dies when levels_ grows, so the new level is finished before it is
        // pushed.
        const std::vector<Box>& below = levels_.back();
        std::vector<Box> up;
        up.reserve((below.size() + NodeSize - 1) / NodeSize);
        for (size_t i = 0; i < below.size(); i += NodeSize) {
            Box b = below[i];
            for (size_t j = i + 1; j < std::min(below.size(), i + NodeSize); ++j) {
                b.x0 = std::min(b.x0, below[j].x0);
                b.y0 = std::min(b.y0, below[j].y0);
                b.x1 = std::max(b.x1, below[j].x1);
                b.y1 = std::max(b.y1, below[j].y1);
            }
            up.push_back(b);
        }
        levels_.push_back(std::move(up));
    }
    extra_.clear();
    live_ = static_cast<int>(n);
    deadCount_ = 0;
}

// The returned reference is valid only until leafOf_ is resized again.
int& SpatialIndex::slotOf(int id)
{
    if (static_cast<size_t>(id) >= leafOf_.size())
        leafOf_.resize(static_cast<size_t>(id) + 1, -1);
    return leafOf_[static_cast<size_t>(id)];
}

bool SpatialIndex::Contains(int id) const
{
    if (id < 0 || static_cast<size_t>(id) >= leafOf_.size())
        return false;
    const int slot = leafOf_[static_cast<size_t>(id)];
    // Slot 0 is leaf 0, -1 means absent, -2 is side entry 0 and -3 is side entry 1.
    return slot <= -2 || (slot >= 0 && !dead_[static_cast<size_t>(slot)]);
}

void SpatialIndex::Insert(int id, const Rectangle& box)
{
    if (id < 0)
        return;
    // Dropping the old entry first keeps an id from being present twice; it also must precede the
    // slot below, since it can shorten extra_.
    Remove(id);
    slotOf(id) = -2 - static_cast<int>(extra_.size());
    extra_.push_back({box, id});
    ++live_;
    // Repack when the side list or the dead leaves would slow queries noticeably.
    const size_t packed = ids_.size();
    // The limits grow with the tree: with 1600 packed leaves, the 165th side entry or more than
    // 464 dead leaves causes a rebuild. Remove never rebuilds by itself.
    if (extra_.size() > 64 + packed / 16 || static_cast<size_t>(deadCount_) > 64 + packed / 4) {
        std::vector<Entry> all;
        all.reserve(static_cast<size_t>(live_));
        for (size_t i = 0; i < packed; ++i)
            if (!dead_[i])
                all.push_back(
                    {Rectangle(levels_[0][i].x0, levels_[0][i].y0, levels_[0][i].x1, levels_[0][i].y1),
                     ids_[i]});
        // Side entries must be copied before pack, which clears extra_.
        all.insert(all.end(), extra_.begin(), extra_.end());
        pack(all);
    }
}

void SpatialIndex::Remove(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= leafOf_.size())
        return;
    int& slot = leafOf_[static_cast<size_t>(id)];
    if (slot >= 0) {
        const size_t leaf = static_cast<size_t>(slot);
        slot = -1;
        if (!dead_[leaf]) {
            // The leaf's box stays in its ancestors' boxes, so a query may visit a node needlessly
            // but never misses a live leaf.
            dead_[leaf] = 1;
            ++deadCount_;
            --live_;
        }
    } else if (slot <= -2) {
        // Swap with the last side entry so that removal stays O(1).
        const size_t at = static_cast<size_t>(-2 - slot);
        slot = -1;
        if (at + 1 != extra_.size()) {
            extra_[at] = extra_.back();
            // The moved entry's id must point to its new place: removing entry 0 of three moves
            // entry 2 there and changes its slot from -4 to -2.
            leafOf_[static_cast<size_t>(extra_[at].Id)] = -2 - static_cast<int>(at);
        }
        extra_.pop_back();
        --live_;
    }
}

// Expects level to be at least 1 and the node itself to have met the window already; it tests only
// the children, which lie one level below.
void SpatialIndex::queryNode(int level, int node, const Box& w, std::vector<int>& out) const
{
    const size_t first = static_cast<size_t>(node) * NodeSize;
    const std::vector<Box>& below = levels_[static_cast<size_t>(level - 1)];
    const size_t last = std::min(below.size(), first + NodeSize);
    if (level == 1) {
        for (size_t i = first; i < last; ++i) {
            const Box& b = below[i];
            if (meets(b.x0, b.y0, b.x1, b.y1, w.x0, w.y0, w.x1, w.y1) && !dead_[i])
                out.push_back(ids_[i]);
        }
        return;
    }
    for (size_t i = first; i < last; ++i) {
        const Box& b = below[i];
        if (!meets(b.x0, b.y0, b.x1, b.y1, w.x0, w.y0, w.x1, w.y1))
            continue;
        if (b.x0 >= w.x0 && b.x1 <= w.x1 && b.y0 >= w.y0 && b.y1 <= w.y1) {
            // The whole subtree lies in the window: take its leaves without testing them.
            size_t span = 1;
            // A child of a level 3 node covers 16 * 16 = 256 leaves, so child 2 owns leaves 512 to
            // 767, cut off at the end of the array.
            for (int k = 1; k < level; ++k)
                span *= NodeSize;
            const size_t from = i * span, to = std::min(ids_.size(), from + span);
            // With no dead leaves the id range can be copied in one go; otherwise the marks must
            // be read one by one.
            if (deadCount_ == 0) {
                out.insert(out.end(), ids_.begin() + static_cast<long>(from),
                           ids_.begin() + static_cast<long>(to));
            } else {
                for (size_t j = from; j < to; ++j)
                    if (!dead_[j])
                        out.push_back(ids_[j]);
            }
            continue;
        }
        queryNode(level - 1, static_cast<int>(i), w, out);
    }
}

// Appends to out without clearing it, so results of several windows can be gathered.
void SpatialIndex::Query(const Rectangle& window, std::vector<int>& out) const
{
    const Box w{window.XMin, window.YMin, window.XMax, window.YMax};
    if (!ids_.empty()) {
        const int top = static_cast<int>(levels_.size()) - 1;
        // A single leaf has no node level above it, and queryNode cannot start at level 0.
        if (top == 0) {
            const Box& b = levels_[0][0];
            if (meets(b.x0, b.y0, b.x1, b.y1, w.x0, w.y0, w.x1, w.y1) && !dead_[0])
                out.push_back(ids_[0]);
        } else {
            const Box& b = levels_[static_cast<size_t>(top)][0];
            if (meets(b.x0, b.y0, b.x1, b.y1, w.x0, w.y0, w.x1, w.y1))
                queryNode(top, 0, w, out);
        }
    }
    // The side list is scanned in full, which is why Insert keeps it short.
    for (const Entry& e : extra_)
        if (e.Box.Intersects(window))
            out.push_back(e.Id);
}

std::vector<int> SpatialIndex::QuerySorted(const Rectangle& window) const
{
    // Scratch space kept per thread: queries run often and must not allocate much.
    thread_local std::vector<int> hits;
    thread_local std::vector<uint64_t> bits; // kept all zero between calls
    hits.clear();
    Query(window, hits);
    const size_t words = leafOf_.size() / 64 + 1;
    // Few hits are cheaper to sort than to scan for in the bitmap: with 6400 id slots there are
    // 101 words, so 12 hits are sorted and 13 use bits. Zero hits also end here, so the loop below
    // has a valid lo and hi.
    if (hits.size() * 8 < words) {
        std::sort(hits.begin(), hits.end());
        return hits;
    }
    // Many hits: a bit per id gives them in order in time linear in the id range / 64.
    if (bits.size() < words)
        bits.resize(words, 0);
    // Only the words between the lowest and highest hit are visited.
    size_t lo = words, hi = 0;
    for (int id : hits) {
        const size_t w = static_cast<size_t>(id) >> 6;
        bits[w] |= uint64_t(1) << (id & 63);
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    // Every hit sets its own bit (ids are unique), so the result has exactly hits.size() ids.
    std::vector<int> out(hits.size());
    int* o = out.data();
    for (size_t w = lo; w <= hi; ++w) {
        // b &= b - 1 clears the lowest set bit, so ids come out ascending; id 130 is bit 2 of word
        // 2, read back as 2 * 64 + 2.
        for (uint64_t b = bits[w]; b != 0; b &= b - 1)
            *o++ = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(b)));
        // The buffer outlives the call, and a bit left set would show up as a false hit in the
        // thread's next query.
        bits[w] = 0;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

} // namespace engine
