#include "engine/geometry/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {
inline bool meets(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1,
                  double by1)
{
    return ax0 <= bx1 && ax1 >= bx0 && ay0 <= by1 && ay1 >= by0;
}
// Orders [first, last) in groups of `size` items (the last one may be short), every item of a
// group before every item of the next; the order within a group is left as it falls. Only the
// group an item lands in matters to the packing, and splitting at group boundaries costs less
// than sorting everything.
template <class T> void splitIntoGroups(T* first, T* last, size_t size)
{
    while (static_cast<size_t>(last - first) > size) {
        const size_t count = (static_cast<size_t>(last - first) + size - 1) / size;
        T* mid = first + static_cast<std::ptrdiff_t>(count / 2 * size);
        std::nth_element(first, mid, last);
        // The smaller side by recursion, the other by the loop (the depth stays logarithmic).
        if (mid - first < last - mid) {
            splitIntoGroups(first, mid, size);
            first = mid;
        } else {
            splitIntoGroups(mid, last, size);
            last = mid;
        }
    }
}
// Runs work(0) .. work(parts - 1), all but the first on threads of their own, joined before the
// call returns (also when a thread cannot be started).
template <class F> void inParallel(size_t parts, F&& work)
{
    std::vector<std::thread> threads;
    struct JoinAll {
        std::vector<std::thread>& Threads;
        ~JoinAll()
        {
            for (std::thread& t : Threads)
                t.join();
        }
    } joinAll{threads};
    threads.reserve(parts);
    for (size_t k = 1; k < parts; ++k)
        threads.emplace_back([&work, k] { work(k); });
    work(0);
}

// Packing a large index takes several threads: one a core, none for fewer than 32,768 entries.
size_t packThreads(size_t n)
{
    const size_t cores = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    return std::clamp<size_t>(n / 32768, 1, cores);
}

// splitIntoGroups, the two sides of the first `depth` splits on threads of their own.
template <class T> void splitIntoGroupsInParallel(T* first, T* last, size_t size, int depth)
{
    const size_t n = static_cast<size_t>(last - first);
    if (depth <= 0 || n <= size * 2) {
        splitIntoGroups(first, last, size);
        return;
    }
    const size_t count = (n + size - 1) / size;
    T* mid = first + static_cast<std::ptrdiff_t>(count / 2 * size);
    std::nth_element(first, mid, last);
    inParallel(2, [&](size_t side) {
        if (side == 0)
            splitIntoGroupsInParallel(first, mid, size, depth - 1);
        else
            splitIntoGroupsInParallel(mid, last, size, depth - 1);
    });
}
} // namespace

void SpatialIndex::Clear()
{
    levels_.clear();
    counts_.clear();
    spans_.clear();
    ids_.clear();
    dead_.clear();
    leafOf_.clear();
    extra_.clear();
    recent_.reset();
    live_ = 0;
    deadCount_ = 0;
    voids_ = false;
}

namespace {
struct EntrySource {
    const SpatialIndex::Entry* Entries;
    Rectangle Box(size_t i) const { return Entries[i].Box; }
    int Id(size_t i) const { return Entries[i].Id; }
};
struct LentSource {
    const int* Ids;
    const std::function<Rectangle(int)>& BoxOf;
    Rectangle Box(size_t i) const { return BoxOf(Ids[i]); }
    int Id(size_t i) const { return Ids[i]; }
};
} // namespace

void SpatialIndex::Build(const Entry* entries, size_t count)
{
    Clear();
    pack(EntrySource{entries}, count);
}

void SpatialIndex::Build(const int* ids, size_t count, const std::function<Rectangle(int id)>& boxOf)
{
    Clear();
    pack(LentSource{ids, boxOf}, count);
}

SpatialIndex::Box SpatialIndex::boxAt(const LargeVector<Block>& level, size_t i)
{
    const Block& b = level[i / NodeSize];
    const size_t k = i % NodeSize;
    return {b.x0[k], b.y0[k], b.x1[k], b.y1[k]};
}

template <class Source> void SpatialIndex::pack(const Source& source, size_t n)
{
    // Sort-tile-recursive: vertical slices by centre x, each slice in leaves by centre y. A list
    // of (centre, position) pairs is ordered rather than the entries themselves (less to move); a
    // NaN centre counts as +inf, so that the order stays a strict one.
    struct Key {
        double Value;
        uint32_t At;
        bool operator<(const Key& o) const { return Value < o.Value || (Value == o.Value && At < o.At); }
    };
    auto centre = [](double a, double b) {
        const double c = a + b;
        return std::isnan(c) ? std::numeric_limits<double>::infinity() : c;
    };
    // A large index is packed by several threads: the slices are split among them, and so are
    // the leaves.
    const size_t threads = packThreads(n);
    int depth = 0;
    while ((size_t(1) << depth) < threads)
        ++depth;
    LargeVector<Key> order(n);
    inParallel(threads, [&](size_t part) {
        for (size_t i = part; i < n; i += threads) {
            const Rectangle r = source.Box(i);
            order[i] = {centre(r.XMin, r.XMax), static_cast<uint32_t>(i)};
        }
    });
    const size_t leaves = (n + NodeSize - 1) / NodeSize;
    const size_t slices = std::max<size_t>(1, static_cast<size_t>(std::ceil(std::sqrt(double(leaves)))));
    const size_t perSlice = slices * NodeSize;
    splitIntoGroupsInParallel(order.data(), order.data() + n, perSlice, depth);
    inParallel(threads, [&](size_t part) {
        for (size_t s = part * perSlice; s < n; s += threads * perSlice) {
            const size_t end = std::min(n, s + perSlice);
            for (size_t i = s; i < end; ++i) {
                const Rectangle r = source.Box(order[i].At);
                order[i].Value = centre(r.YMin, r.YMax);
            }
            splitIntoGroups(order.data() + s, order.data() + end, NodeSize);
        }
    });

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto blank = [&](LargeVector<Block>& level, size_t count) {
        level.resize((count + NodeSize - 1) / NodeSize);
        if (count % NodeSize != 0) {
            Block& last = level.back();
            for (size_t k = count % NodeSize; k < NodeSize; ++k)
                last.x0[k] = last.y0[k] = last.x1[k] = last.y1[k] = nan;
        }
    };
    levels_.assign(1, {});
    counts_.assign(1, n);
    blank(levels_[0], n);
    ids_.resize(n);
    dead_.assign(n, 0);
    voids_ = false;
    int maxId = -1;
    for (size_t i = 0; i < n; ++i)
        maxId = std::max(maxId, source.Id(i));
    leafOf_.assign(static_cast<size_t>(maxId + 1), -1);
    // Each thread fills whole blocks of leaves (ids are unique: their slots differ too).
    const size_t blocksPer = (levels_[0].size() + threads - 1) / threads;
    std::vector<char> voids(threads, 0);
    inParallel(threads, [&](size_t part) {
        const size_t from = std::min(n, part * blocksPer * NodeSize);
        const size_t to = std::min(n, (part + 1) * blocksPer * NodeSize);
        bool anyVoid = false;
        for (size_t i = from; i < to; ++i) {
            const Rectangle box = source.Box(order[i].At);
            const int id = source.Id(order[i].At);
            Block& b = levels_[0][i / NodeSize];
            const size_t k = i % NodeSize;
            b.x0[k] = box.XMin;
            b.y0[k] = box.YMin;
            b.x1[k] = box.XMax;
            b.y1[k] = box.YMax;
            ids_[i] = id;
            leafOf_[static_cast<size_t>(id)] = static_cast<int>(i);
            anyVoid = anyVoid || std::isnan(box.XMin) || std::isnan(box.YMin) || std::isnan(box.XMax) ||
                      std::isnan(box.YMax);
        }
        voids[part] = anyVoid;
    });
    voids_ = std::find(voids.begin(), voids.end(), 1) != voids.end();
    spans_.assign(1, {});
    while (counts_.back() > 1) {
        // The ids under each node of the level being made.
        const size_t level = levels_.size();
        LargeVector<IdSpan> spans((counts_.back() + NodeSize - 1) / NodeSize);
        for (size_t node = 0; node < spans.size(); ++node) {
            IdSpan span{std::numeric_limits<int>::max(), -1};
            const size_t from = node * NodeSize, to = std::min(counts_.back(), from + NodeSize);
            for (size_t i = from; i < to; ++i) {
                const IdSpan child = level == 1 ? IdSpan{ids_[i], ids_[i]} : spans_[level - 1][i];
                span.Lo = std::min(span.Lo, child.Lo);
                span.Hi = std::max(span.Hi, child.Hi);
            }
            spans[node] = span;
        }
        spans_.push_back(std::move(spans));

        const LargeVector<Block>& below = levels_.back();
        const size_t count = below.size(); // one node per block below
        LargeVector<Block> up;
        blank(up, count);
        const size_t belowCount = counts_.back();
        for (size_t node = 0; node < count; ++node) {
            const Block& c = below[node];
            const size_t used = std::min<size_t>(NodeSize, belowCount - node * NodeSize);
            // Children whose box has a NaN (never met) are left out of their node's box.
            Box b{inf, inf, -inf, -inf};
            for (size_t k = 0; k < used; ++k) {
                b.x0 = c.x0[k] < b.x0 ? c.x0[k] : b.x0;
                b.y0 = c.y0[k] < b.y0 ? c.y0[k] : b.y0;
                b.x1 = c.x1[k] > b.x1 ? c.x1[k] : b.x1;
                b.y1 = c.y1[k] > b.y1 ? c.y1[k] : b.y1;
            }
            Block& u = up[node / NodeSize];
            const size_t k = node % NodeSize;
            u.x0[k] = b.x0;
            u.y0[k] = b.y0;
            u.x1[k] = b.x1;
            u.y1[k] = b.y1;
        }
        levels_.push_back(std::move(up));
        counts_.push_back(count);
    }
    extra_.clear();
    recent_.reset();
    live_ = static_cast<int>(n);
    deadCount_ = 0;
}

int& SpatialIndex::slotOf(int id)
{
    if (static_cast<size_t>(id) >= leafOf_.size())
        leafOf_.resize(static_cast<size_t>(id) + 1, -1);
    return leafOf_[static_cast<size_t>(id)];
}

bool SpatialIndex::Contains(int id) const
{
    if (recent_ && recent_->Contains(id))
        return true;
    if (id < 0 || static_cast<size_t>(id) >= leafOf_.size())
        return false;
    const int slot = leafOf_[static_cast<size_t>(id)];
    return slot <= -2 || (slot >= 0 && !dead_[static_cast<size_t>(slot)]);
}

namespace {
// A tree of this many leaves and more takes its inserts into a second index.
constexpr size_t kRecentFrom = 16384;
} // namespace

void SpatialIndex::Insert(int id, const Rectangle& box)
{
    if (id < 0)
        return;
    Remove(id);
    // Repacked when the side list, the second index or the dead leaves would slow queries.
    const size_t packed = ids_.size();
    bool due = static_cast<size_t>(deadCount_) > 64 + packed / 4;
    if (packed >= kRecentFrom) {
        if (!recent_)
            recent_ = std::make_unique<SpatialIndex>();
        recent_->Insert(id, box);
        due = due || static_cast<size_t>(recent_->Count()) > packed;
    } else {
        slotOf(id) = -2 - static_cast<int>(extra_.size());
        extra_.push_back({box, id});
        ++live_;
        due = due || extra_.size() > 64 + packed / 16;
    }
    if (due)
        repack();
}

void SpatialIndex::collect(LargeVector<Entry>& out) const
{
    for (size_t i = 0; i < ids_.size(); ++i)
        if (!dead_[i]) {
            // The box as stored: normalising would turn a NaN side (a damaged object's extent,
            // which lies in no window) into a number.
            const Box b = boxAt(levels_[0], i);
            Rectangle r;
            r.XMin = b.x0;
            r.YMin = b.y0;
            r.XMax = b.x1;
            r.YMax = b.y1;
            out.push_back({r, ids_[i]});
        }
    out.insert(out.end(), extra_.begin(), extra_.end());
    if (recent_)
        recent_->collect(out);
}

void SpatialIndex::repack()
{
    LargeVector<Entry> all;
    all.reserve(static_cast<size_t>(Count()));
    collect(all);
    pack(EntrySource{all.data()}, all.size());
}

void SpatialIndex::Remove(int id)
{
    const int slot =
        id < 0 || static_cast<size_t>(id) >= leafOf_.size() ? -1 : leafOf_[static_cast<size_t>(id)];
    if (slot >= 0) {
        const size_t leaf = static_cast<size_t>(slot);
        leafOf_[static_cast<size_t>(id)] = -1;
        if (!dead_[leaf]) {
            dead_[leaf] = 1;
            ++deadCount_;
            --live_;
        }
    } else if (slot <= -2) {
        // Swap with the last side entry so that removal stays O(1).
        const size_t at = static_cast<size_t>(-2 - slot);
        leafOf_[static_cast<size_t>(id)] = -1;
        if (at + 1 != extra_.size()) {
            extra_[at] = extra_.back();
            leafOf_[static_cast<size_t>(extra_[at].Id)] = -2 - static_cast<int>(at);
        }
        extra_.pop_back();
        --live_;
    } else if (recent_) {
        recent_->Remove(id);
    }
}

uint32_t SpatialIndex::meetMask(const Block& b, const Box& w, uint32_t* inside)
{
    // Without branches, two boxes per vector comparison: hits and misses alternate
    // unpredictably, and a mispredicted branch per box costs more than the tests. The ordered
    // comparisons are false for NaN, as the scalar ones are.
    uint32_t mask = 0, within = 0;
#if defined(__SSE2__)
    const __m128d wx0 = _mm_set1_pd(w.x0), wy0 = _mm_set1_pd(w.y0), wx1 = _mm_set1_pd(w.x1),
                  wy1 = _mm_set1_pd(w.y1);
    for (size_t i = 0; i < NodeSize; i += 2) {
        const __m128d x0 = _mm_load_pd(b.x0 + i), y0 = _mm_load_pd(b.y0 + i), x1 = _mm_load_pd(b.x1 + i),
                      y1 = _mm_load_pd(b.y1 + i);
        const __m128d inX = _mm_and_pd(_mm_cmple_pd(x0, wx1), _mm_cmpge_pd(x1, wx0));
        const __m128d inY = _mm_and_pd(_mm_cmple_pd(y0, wy1), _mm_cmpge_pd(y1, wy0));
        mask |= static_cast<uint32_t>(_mm_movemask_pd(_mm_and_pd(inX, inY))) << i;
        if (inside != nullptr) {
            const __m128d wX = _mm_and_pd(_mm_cmpge_pd(x0, wx0), _mm_cmple_pd(x1, wx1));
            const __m128d wY = _mm_and_pd(_mm_cmpge_pd(y0, wy0), _mm_cmple_pd(y1, wy1));
            within |= static_cast<uint32_t>(_mm_movemask_pd(_mm_and_pd(wX, wY))) << i;
        }
    }
#else
    for (size_t i = 0; i < NodeSize; ++i) {
        mask |= uint32_t((b.x0[i] <= w.x1) & (b.x1[i] >= w.x0) & (b.y0[i] <= w.y1) & (b.y1[i] >= w.y0)) << i;
        within |= uint32_t((b.x0[i] >= w.x0) & (b.x1[i] <= w.x1) & (b.y0[i] >= w.y0) & (b.y1[i] <= w.y1))
                  << i;
    }
#endif
    if (inside != nullptr)
        *inside = within & mask;
    return mask;
}

namespace {
// Where a query puts the ids it finds: appended to a list, or marked in a bit per id. A node's
// worth of ids comes in one call with the least and greatest id under the node; the bit sink
// keeps what it updates in locals while it runs (members written per id would be read back from
// memory for the next one).
struct ListSink {
    std::vector<int>& Out;
    void One(int id) { Out.push_back(id); }
    void Range(const int* from, const int* to, SpatialIndex::IdSpan) { Out.insert(Out.end(), from, to); }
    void Masked(const int* ids, uint32_t mask, SpatialIndex::IdSpan)
    {
        const size_t at = Out.size();
        Out.resize(at + static_cast<size_t>(__builtin_popcount(mask)));
        int* o = Out.data() + at;
        for (; mask != 0; mask &= mask - 1)
            *o++ = ids[__builtin_ctz(mask)];
    }
};

struct BitSink {
    uint64_t* Bits;
    size_t Count = 0;
    int Lo = std::numeric_limits<int>::max(), Hi = -1; // the ids marked lie within
    void One(int id)
    {
        Bits[static_cast<size_t>(id) >> 6] |= uint64_t(1) << (id & 63);
        ++Count;
        Lo = std::min(Lo, id);
        Hi = std::max(Hi, id);
    }
    void Range(const int* from, const int* to, SpatialIndex::IdSpan span)
    {
        uint64_t* bits = Bits;
        for (const int* p = from; p != to; ++p)
            bits[static_cast<size_t>(*p) >> 6] |= uint64_t(1) << (*p & 63);
        Count += static_cast<size_t>(to - from);
        Lo = std::min(Lo, span.Lo);
        Hi = std::max(Hi, span.Hi);
    }
    void Masked(const int* ids, uint32_t mask, SpatialIndex::IdSpan span)
    {
        uint64_t* bits = Bits;
        size_t count = 0;
        for (; mask != 0; mask &= mask - 1, ++count) {
            const int id = ids[__builtin_ctz(mask)];
            bits[static_cast<size_t>(id) >> 6] |= uint64_t(1) << (id & 63);
        }
        Count += count;
        Lo = std::min(Lo, span.Lo);
        Hi = std::max(Hi, span.Hi);
    }
};
} // namespace

template <class Sink> void SpatialIndex::queryNode(int level, size_t node, const Box& w, Sink& sink) const
{
    static_assert(NodeSize <= 32, "a node's children must fit one mask");
    const LargeVector<Block>& below = levels_[static_cast<size_t>(level - 1)];
    const Block& children = below[node];
    const size_t first = node * NodeSize;
    if (level == 1) {
        uint32_t mask = meetMask(children, w, nullptr);
        if (deadCount_ != 0)
            for (size_t k = 0; k < NodeSize && first + k < dead_.size(); ++k)
                mask &= ~(uint32_t(dead_[first + k]) << k);
        if (mask != 0)
            sink.Masked(ids_.data() + first, mask, spans_[1][node]);
        return;
    }
    // Children wholly in the window give all their leaves untested (not when some leaf box has a
    // NaN: it lies in no window, but its node's box leaves it out); the others are searched.
    uint32_t inside = 0;
    const uint32_t mask = meetMask(children, w, &inside);
    if (voids_)
        inside = 0;
    uint32_t partly = mask & ~inside;
    // The blocks of the children searched next are asked for at once, so that their loads from
    // memory overlap instead of following one another.
    const LargeVector<Block>& twoBelow = levels_[static_cast<size_t>(level - 2)];
    for (uint32_t m = partly; m != 0; m &= m - 1) {
        const char* block =
            reinterpret_cast<const char*>(&twoBelow[first + static_cast<size_t>(__builtin_ctz(m))]);
        for (size_t at = 0; at < sizeof(Block); at += 64)
            __builtin_prefetch(block + at);
    }
    const size_t span = size_t(1) << (LevelBits * (level - 1));
    for (uint32_t m = inside; m != 0; m &= m - 1) {
        const size_t k = static_cast<size_t>(__builtin_ctz(m));
        const size_t from = (first + k) * span, to = std::min(ids_.size(), from + span);
        if (deadCount_ == 0) {
            sink.Range(ids_.data() + from, ids_.data() + to,
                       spans_[static_cast<size_t>(level - 1)][first + k]);
        } else {
            for (size_t j = from; j < to; ++j)
                if (!dead_[j])
                    sink.One(ids_[j]);
        }
    }
    for (; partly != 0; partly &= partly - 1)
        queryNode(level - 1, first + static_cast<size_t>(__builtin_ctz(partly)), w, sink);
}

template <class Sink> void SpatialIndex::query(const Rectangle& window, Sink& sink) const
{
    const Box w{window.XMin, window.YMin, window.XMax, window.YMax};
    if (!ids_.empty()) {
        // The top level's one box, then down from the root (or the only leaf).
        const Box b = boxAt(levels_.back(), 0);
        if (meets(b.x0, b.y0, b.x1, b.y1, w.x0, w.y0, w.x1, w.y1)) {
            if (levels_.size() == 1) {
                if (!dead_[0])
                    sink.One(ids_[0]);
            } else {
                queryNode(static_cast<int>(levels_.size()) - 1, 0, w, sink);
            }
        }
    }
    for (const Entry& e : extra_)
        if (e.Box.Intersects(window))
            sink.One(e.Id);
    if (recent_)
        recent_->query(window, sink);
}

void SpatialIndex::Query(const Rectangle& window, std::vector<int>& out) const
{
    ListSink sink{out};
    query(window, sink);
}

std::vector<int> SpatialIndex::QuerySorted(const Rectangle& window) const
{
    // A bit per id gives the hits in order in time linear in their id range / 64; the bits are
    // kept per thread (queries run often and must not allocate much) and all zero between calls.
    thread_local std::vector<uint64_t> bits;
    size_t words = leafOf_.size() / 64 + 1;
    for (const SpatialIndex* r = recent_.get(); r != nullptr; r = r->recent_.get())
        words = std::max(words, r->leafOf_.size() / 64 + 1);
    if (bits.size() < words)
        bits.resize(words, 0);
    BitSink sink{bits.data()};
    query(window, sink);
    // Every hit sets its own bit (ids are unique), so the result has exactly Count ids.
    std::vector<int> out(sink.Count);
    if (sink.Count == 0)
        return out;
    int* o = out.data();
    for (size_t w = static_cast<size_t>(sink.Lo) >> 6; w <= static_cast<size_t>(sink.Hi) >> 6; ++w) {
        for (uint64_t b = bits[w]; b != 0; b &= b - 1)
            *o++ = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(b)));
        bits[w] = 0;
    }
    return out;
}

} // namespace engine
