// The corners of a table's plain objects in one flat block, addressed by offsets that stay valid
// while the block grows. Several loading threads fill one block at once: each takes chunks of it
// through a CornerChunks and writes only there, so nothing is copied when the threads are done.
// A block holds corners as doubles (PointPool) or as words of a table's integer grid (WordPool).
#pragma once

#include "engine/geometry/Point.h"

#include <QtGlobal>
#include <atomic>
#include <cstddef>

namespace engine {

// Hands out disjoint chunks of a block reserved up front (filled by several threads at once).
template <class T> class CornerChunks {
public:
    CornerChunks(T* base, size_t limit) : base_(base), limit_(limit) {}
    // Room for `n` items; false when the block is used up.
    bool Claim(size_t n, size_t& at)
    {
        at = next_.fetch_add(n, std::memory_order_relaxed);
        return at <= limit_ && n <= limit_ - at;
    }
    T* Base() const { return base_; }
    // The items handed out (the end of the last chunk within the block).
    size_t Used() const
    {
        const size_t n = next_.load(std::memory_order_relaxed);
        return n < limit_ ? n : limit_;
    }

private:
    T* base_;
    size_t limit_;
    std::atomic<size_t> next_{0};
};

// Decisions:
// - a row's corners are contiguous: Append calls between BeginRow and the row's end may move what
//   the row has so far (to a new chunk, or a grown block), and RowStart tells where it begins;
// - a pool filling chunks of a shared block owns no memory until the block is used up; then it
//   goes on in a block of its own (IsPrivate), whose offsets the caller maps into the shared
//   block once the threads are done.
template <class T> class CornerPool {
public:
    CornerPool() = default;
    explicit CornerPool(CornerChunks<T>* shared) : shared_(shared), owned_(false) { data_ = shared->Base(); }
    CornerPool(CornerPool&& o) noexcept { *this = std::move(o); }
    CornerPool& operator=(CornerPool&& o) noexcept;
    CornerPool(const CornerPool&) = delete;
    CornerPool& operator=(const CornerPool&) = delete;
    ~CornerPool();

    void BeginRow() { rowStart_ = size_; }
    size_t RowStart() const { return rowStart_; }
    T* Append(size_t n) // n more items of the current row, left for the caller to fill
    {
        if (n > capacity_ - size_)
            refill(n);
        T* at = data_ + size_;
        size_ += n;
        return at;
    }
    // Drops what the current row has appended.
    void DropRow() { size_ = rowStart_; }
    void Reserve(size_t n); // a pool of its own only
    const T* Data() const { return data_; }
    T* MutableData() { return data_; }
    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }
    bool IsPrivate() const { return shared_ == nullptr || owned_; }
    // A pool of its own: its size set after others filled it through CornerChunks.
    void SetSize(size_t n) { size_ = rowStart_ = n; }
    // A pool of its own: the memory of the room past its items goes back to the system (a block
    // reserved for more than a load gave keeps no more than it holds); the room stays usable.
    void ReleaseRoom();
    void Clear();

private:
    static constexpr size_t ChunkItems = 1 << 12; // taken from a shared block at a time
    void refill(size_t n);
    void grow(size_t want);
    T* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0, rowStart_ = 0;
    CornerChunks<T>* shared_ = nullptr;
    bool owned_ = true;
};

using PointChunks = CornerChunks<Point>;
using PointPool = CornerPool<Point>;
// Corners on a table's grid: two words (x, y) a corner, or one of 16-bit steps (see CoordGrid).
using WordChunks = CornerChunks<quint32>;
using WordPool = CornerPool<quint32>;

extern template class CornerPool<Point>;
extern template class CornerPool<quint32>;

} // namespace engine
