#include "engine/storage/PointPool.h"

#include "engine/support/LargeAllocator.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace engine {

static_assert(std::is_trivially_copyable_v<Point>);

PointPool& PointPool::operator=(PointPool&& o) noexcept
{
    if (this != &o) {
        Clear();
        data_ = o.data_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        rowStart_ = o.rowStart_;
        shared_ = o.shared_;
        owned_ = o.owned_;
        o.data_ = nullptr;
        o.size_ = o.capacity_ = o.rowStart_ = 0;
        o.shared_ = nullptr;
        o.owned_ = true;
    }
    return *this;
}

PointPool::~PointPool()
{
    Clear();
}

void PointPool::Clear()
{
    if (owned_)
        large::Free(data_, capacity_ * sizeof(Point), alignof(Point));
    data_ = nullptr;
    size_ = capacity_ = rowStart_ = 0;
    shared_ = nullptr;
    owned_ = true;
}

void PointPool::grow(size_t want)
{
    Point* p = static_cast<Point*>(large::Allocate(want * sizeof(Point), alignof(Point)));
    if (size_ != 0)
        std::memcpy(static_cast<void*>(p), data_, size_ * sizeof(Point));
    large::Free(data_, capacity_ * sizeof(Point), alignof(Point));
    data_ = p;
    capacity_ = want;
}

void PointPool::Reserve(size_t n)
{
    if (IsPrivate() && n > capacity_)
        grow(n);
}

void PointPool::refill(size_t n)
{
    if (shared_ == nullptr || owned_) {
        grow(std::max<size_t>({size_ + n, capacity_ * 2, 4096}));
        return;
    }
    // The row so far moves with it, so that its corners stay in one piece.
    const size_t row = size_ - rowStart_;
    const size_t take = std::max(row + n, ChunkPoints);
    size_t at = 0;
    Point* to = nullptr;
    if (shared_->Claim(take, at)) {
        to = shared_->Base() + at;
    } else {
        to = static_cast<Point*>(large::Allocate(take * sizeof(Point), alignof(Point)));
        owned_ = true;
        at = 0;
    }
    if (row != 0)
        std::memcpy(static_cast<void*>(to), data_ + rowStart_, row * sizeof(Point));
    data_ = to - at;
    rowStart_ = at;
    size_ = at + row;
    capacity_ = at + take;
}

} // namespace engine
