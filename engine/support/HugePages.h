// Huge pages for a big buffer of another allocator (a Qt container's) that is about to be filled
// at once: filling fresh memory costs a page fault per 4 KB, or per 2 MB behind a huge page.
#pragma once

#include <cstddef>

namespace engine::large {

// Asks for huge pages behind the whole aligned 2 MB ranges inside the block. A hint: blocks
// smaller than that, and systems without huge pages, are left as they are.
void AdviseHugePages(void* p, std::size_t bytes) noexcept;

} // namespace engine::large
