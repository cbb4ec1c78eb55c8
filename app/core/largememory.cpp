#include "largememory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace
{
// The aligned part of [data, data + bytes); empty when none.
struct Range {
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
};

Range inner(void* data, std::size_t bytes, std::uintptr_t align)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    Range r;
    if (data == nullptr)
        return r;
    r.first = (begin + align - 1) & ~(align - 1);
    r.last = (begin + bytes) & ~(align - 1);
    if (r.last < r.first)
        r.last = r.first;
    return r;
}
} // namespace

void adviseLargeBuffer(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const Range r = inner(data, bytes, std::uintptr_t(2) << 20);
    // Advice only: a refusal (no transparent huge pages) leaves ordinary pages.
    if (r.last > r.first)
        madvise(reinterpret_cast<void*>(r.first), r.last - r.first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void populateLargeBuffer(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const Range r = inner(data, bytes, std::uintptr_t(4096));
    // A kernel without the call refuses it: the pages are then mapped at first write.
    if (r.last > r.first)
        madvise(reinterpret_cast<void*>(r.first), r.last - r.first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
