// An allocator for the big arrays a loaded table keeps (rows, coordinates, columns, the spatial
// index): blocks of a megabyte and more are mapped on their own and backed by huge pages where
// the system offers them (all but a block's last part, which takes only the memory it uses), so
// that filling them costs a page fault per 2 MB rather than per 4 KB (faults dominate the cost of
// filling fresh memory). Smaller blocks come from the usual heap.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

namespace large {
void* Allocate(std::size_t bytes, std::size_t alignment); // throws std::bad_alloc
void Free(void* p, std::size_t bytes, std::size_t alignment) noexcept;
// The pages of a block of `bytes` (as allocated) past its first `used` bytes go back to the
// system; they read as zeros when touched again. Blocks from the usual heap are left alone.
void ReleaseUnused(void* p, std::size_t used, std::size_t bytes) noexcept;
} // namespace large

template <class T> class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(large::Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { large::Free(p, n * sizeof(T), alignof(T)); }

    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
    friend bool operator!=(const LargeAllocator&, const LargeAllocator&) { return false; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace engine
