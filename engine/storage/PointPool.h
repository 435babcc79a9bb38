// The corners of a table's plain objects in one flat block, addressed by offsets that stay valid
// while the block grows. Several loading threads fill one block at once: each takes chunks of it
// through a PointChunks and writes only there, so nothing is copied when the threads are done.
#pragma once

#include "engine/geometry/Point.h"

#include <atomic>
#include <cstddef>

namespace engine {

// Hands out disjoint chunks of a block reserved up front (filled by several threads at once).
class PointChunks {
public:
    PointChunks(Point* base, size_t limit) : base_(base), limit_(limit) {}
    // Room for `n` points; false when the block is used up.
    bool Claim(size_t n, size_t& at)
    {
        at = next_.fetch_add(n, std::memory_order_relaxed);
        return at <= limit_ && n <= limit_ - at;
    }
    Point* Base() const { return base_; }
    // The points handed out (the end of the last chunk within the block).
    size_t Used() const
    {
        const size_t n = next_.load(std::memory_order_relaxed);
        return n < limit_ ? n : limit_;
    }

private:
    Point* base_;
    size_t limit_;
    std::atomic<size_t> next_{0};
};

// Decisions:
// - a row's corners are contiguous: Append calls between BeginRow and the row's end may move what
//   the row has so far (to a new chunk, or a grown block), and RowStart tells where it begins;
// - a pool filling chunks of a shared block owns no memory until the block is used up; then it
//   goes on in a block of its own (IsPrivate), whose offsets the caller maps into the shared
//   block once the threads are done.
class PointPool {
public:
    PointPool() = default;
    explicit PointPool(PointChunks* shared) : shared_(shared), owned_(false) { data_ = shared->Base(); }
    PointPool(PointPool&& o) noexcept { *this = std::move(o); }
    PointPool& operator=(PointPool&& o) noexcept;
    PointPool(const PointPool&) = delete;
    PointPool& operator=(const PointPool&) = delete;
    ~PointPool();

    void BeginRow() { rowStart_ = size_; }
    size_t RowStart() const { return rowStart_; }
    Point* Append(size_t n) // n more corners of the current row, left for the caller to fill
    {
        if (n > capacity_ - size_)
            refill(n);
        Point* at = data_ + size_;
        size_ += n;
        return at;
    }
    void Reserve(size_t n); // a pool of its own only
    const Point* Data() const { return data_; }
    Point* MutableData() { return data_; }
    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }
    bool IsPrivate() const { return shared_ == nullptr || owned_; }
    // A pool of its own: its size set after others filled it through PointChunks.
    void SetSize(size_t n) { size_ = rowStart_ = n; }
    void Clear();

private:
    static constexpr size_t ChunkPoints = 1 << 12; // taken from a shared block at a time
    void refill(size_t n);
    void grow(size_t want);
    Point* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0, rowStart_ = 0;
    PointChunks* shared_ = nullptr;
    bool owned_ = true;
};

} // namespace engine
