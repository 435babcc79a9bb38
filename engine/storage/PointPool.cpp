/*
 * Manages the memory behind a CornerPool, which is either a block of its own or chunks claimed
 * from a shared one. Append calls refill when its room runs out; refill grows a private block or
 * claims the next chunk, and turns to a private block when the shared one is used up. owned_ tells
 * whether data_ is the pool's to free, so the two must change together.
 */
#include "engine/storage/PointPool.h"

#include "engine/support/LargeAllocator.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace engine {

template <class T> CornerPool<T>& CornerPool<T>::operator=(CornerPool&& o) noexcept
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (this != &o) {
        Clear();
        data_ = o.data_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        rowStart_ = o.rowStart_;
        shared_ = o.shared_;
        owned_ = o.owned_;
        o.data_ = nullptr;
        // The source becomes an empty private pool, so the memory is not freed twice.
        o.size_ = o.capacity_ = o.rowStart_ = 0;
        o.shared_ = nullptr;
        o.owned_ = true;
    }
    return *this;
}

template <class T> CornerPool<T>::~CornerPool()
{
    Clear();
}

template <class T> void CornerPool<T>::Clear()
{
    if (owned_)
        large::Free(data_, capacity_ * sizeof(T), alignof(T));
    data_ = nullptr;
    size_ = capacity_ = rowStart_ = 0;
    shared_ = nullptr;
    owned_ = true;
}

template <class T> void CornerPool<T>::grow(size_t want)
{
    T* p = static_cast<T*>(large::Allocate(want * sizeof(T), alignof(T)));
    // A new pool has a null data_, which memcpy must not be given even for zero bytes.
    if (size_ != 0)
        std::memcpy(static_cast<void*>(p), data_, size_ * sizeof(T));
    large::Free(data_, capacity_ * sizeof(T), alignof(T));
    data_ = p;
    capacity_ = want;
}

template <class T> void CornerPool<T>::Reserve(size_t n)
{
    if (IsPrivate() && n > capacity_)
        grow(n);
}

template <class T> void CornerPool<T>::ReleaseRoom()
{
    if (IsPrivate() && data_ != nullptr)
        large::ReleaseUnused(data_, size_ * sizeof(T), capacity_ * sizeof(T));
}

template <class T> void CornerPool<T>::refill(size_t n)
{
    if (shared_ == nullptr || owned_) {
        // Doubling keeps the copying low over many appends: a full pool of 4096 asked for 10 more
        // goes to 8192.
        grow(std::max<size_t>({size_ + n, capacity_ * 2, 4096}));
        return;
    }
    // The row so far moves with it, so that its corners stay in one piece.
    const size_t row = size_ - rowStart_;
    // A long row gets a chunk of its own size: 4000 items so far and 500 more take 4500, not 4096.
    const size_t take = std::max(row + n, ChunkItems);
    size_t at = 0;
    T* to = nullptr;
    if (shared_->Claim(take, at)) {
        to = shared_->Base() + at;
    } else {
        to = static_cast<T*>(large::Allocate(take * sizeof(T), alignof(T)));
        owned_ = true;
        at = 0;
    }
    if (row != 0)
        std::memcpy(static_cast<void*>(to), data_ + rowStart_, row * sizeof(T));
    // For a shared chunk this gives the block's base again, so offsets count from there in each
    // pool; in a private block `at` is 0 and offsets start afresh.
    data_ = to - at;
    rowStart_ = at;
    size_ = at + row;
    capacity_ = at + take;
}

template class CornerPool<Point>;
template class CornerPool<quint32>;

} // namespace engine
