#include "engine/support/LargeAllocator.h"
#include "engine/support/HugePages.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine::large {

namespace {
constexpr std::size_t Threshold = std::size_t(1) << 20;
constexpr std::size_t HugePage = std::size_t(2) << 20;

#if defined(__linux__)
// Blocks are mapped in whole huge pages (aligned so that they can be backed by them). What is
// never touched takes no memory.
std::size_t hugeRounded(std::size_t bytes)
{
    return (bytes + HugePage - 1) / HugePage * HugePage;
}
#endif
} // namespace

void* Allocate(std::size_t bytes, std::size_t alignment)
{
#if defined(__linux__)
    if (bytes >= Threshold && alignment <= HugePage) {
        // Map a huge page more than needed and keep the part that starts on a huge-page
        // boundary: only whole aligned 2 MB ranges can be backed by huge pages.
        const std::size_t size = hugeRounded(bytes);
        void* raw =
            ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        char* base = static_cast<char*>(raw);
        char* start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + HugePage - 1) &
                                              ~(std::uintptr_t(HugePage) - 1));
        if (start != base)
            ::munmap(base, static_cast<std::size_t>(start - base));
        const std::size_t tail = static_cast<std::size_t>(base + size + HugePage - (start + size));
        if (tail != 0)
            ::munmap(start + size, tail);
#if defined(MADV_HUGEPAGE)
        // A hint (refused where huge pages are off) for the whole huge pages the block fills; its
        // last part takes small pages, so that it holds no more memory than it uses.
        const std::size_t whole = bytes / HugePage * HugePage;
        if (whole != 0)
            ::madvise(start, whole, MADV_HUGEPAGE);
#endif
        return start;
    }
#endif
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new(bytes, std::align_val_t(alignment));
    return ::operator new(bytes);
}

void Free(void* p, std::size_t bytes, std::size_t alignment) noexcept
{
    if (p == nullptr)
        return;
#if defined(__linux__)
    if (bytes >= Threshold && alignment <= HugePage) {
        ::munmap(p, hugeRounded(bytes));
        return;
    }
#endif
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(p, std::align_val_t(alignment));
    else
        ::operator delete(p);
}

void ReleaseUnused(void* p, std::size_t used, std::size_t bytes) noexcept
{
#if defined(__linux__)
    if (p == nullptr || bytes < Threshold || used >= bytes)
        return;
    // A huge page the used part ends in is split, and its rest given back with the untouched room.
    constexpr std::uintptr_t Page = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (begin + used + Page - 1) & ~(Page - 1);
    const std::uintptr_t to = begin + hugeRounded(bytes);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)p;
    (void)used;
    (void)bytes;
#endif
}

void AdviseHugePages(void* p, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p == nullptr || bytes < HugePage)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + HugePage - 1) & ~(std::uintptr_t(HugePage) - 1);
    const std::uintptr_t last = (begin + bytes) & ~(std::uintptr_t(HugePage) - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace engine::large
