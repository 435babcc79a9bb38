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

void SpatialIndex::pack(std::vector<Entry>& entries)
{
    const size_t n = entries.size();
    // Sort-tile-recursive: vertical slices by centre x, each slice sorted by centre y.
    auto cx = [](const Entry& e) { return e.Box.XMin + e.Box.XMax; };
    auto cy = [](const Entry& e) { return e.Box.YMin + e.Box.YMax; };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return cx(a) < cx(b); });
    const size_t leaves = (n + NodeSize - 1) / NodeSize;
    const size_t slices = std::max<size_t>(1, static_cast<size_t>(std::ceil(std::sqrt(double(leaves)))));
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

bool SpatialIndex::Contains(int id) const
{
    if (id >= 0 && static_cast<size_t>(id) < leafOf_.size() && leafOf_[id] >= 0 && !dead_[leafOf_[id]])
        return true;
    return std::any_of(extra_.begin(), extra_.end(), [id](const Entry& e) { return e.Id == id; });
}

void SpatialIndex::Insert(int id, const Rectangle& box)
{
    Remove(id);
    extra_.push_back({box, id});
    ++live_;
    // Repack when the side list or the dead leaves would slow queries noticeably.
    const size_t packed = ids_.size();
    if (extra_.size() > 64 + packed / 16 || static_cast<size_t>(deadCount_) > 64 + packed / 4) {
        std::vector<Entry> all;
        all.reserve(static_cast<size_t>(live_));
        for (size_t i = 0; i < packed; ++i)
            if (!dead_[i])
                all.push_back(
                    {Rectangle(levels_[0][i].x0, levels_[0][i].y0, levels_[0][i].x1, levels_[0][i].y1),
                     ids_[i]});
        all.insert(all.end(), extra_.begin(), extra_.end());
        pack(all);
    }
}

void SpatialIndex::Remove(int id)
{
    if (id >= 0 && static_cast<size_t>(id) < leafOf_.size() && leafOf_[id] >= 0) {
        const int leaf = leafOf_[id];
        leafOf_[id] = -1;
        if (!dead_[leaf]) {
            dead_[leaf] = 1;
            ++deadCount_;
            --live_;
        }
        return;
    }
    for (size_t i = 0; i < extra_.size(); ++i)
        if (extra_[i].Id == id) {
            extra_.erase(extra_.begin() + static_cast<long>(i));
            --live_;
            return;
        }
}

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
        if (meets(b.x0, b.y0, b.x1, b.y1, w.x0, w.y0, w.x1, w.y1))
            queryNode(level - 1, static_cast<int>(i), w, out);
    }
}

void SpatialIndex::Query(const Rectangle& window, std::vector<int>& out) const
{
    const Box w{window.XMin, window.YMin, window.XMax, window.YMax};
    if (!ids_.empty()) {
        const int top = static_cast<int>(levels_.size()) - 1;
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
    for (const Entry& e : extra_)
        if (e.Box.Intersects(window))
            out.push_back(e.Id);
}

std::vector<int> SpatialIndex::QuerySorted(const Rectangle& window) const
{
    std::vector<int> out;
    Query(window, out);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace engine
