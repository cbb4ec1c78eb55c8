#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace Algos
{

// Prepares a large buffer about to be filled for the first time (a long trace's column, a
// filter's spectrum): asks for huge pages and maps its pages on parallelFor's threads, instead
// of one page fault per 4 KiB while it is written, which is slow on a virtual machine. The
// contents do not change; small buffers and systems without these calls are left as they are.
void mapLargeBuffer(void* data, std::size_t bytes);

// Lets go of `held` on a thread kept for that alone, not the caller's. Freeing a large buffer
// unmaps its pages, which waits while any other thread maps pages, and a worker mapping a fresh
// buffer of its own (mapLargeBuffer) takes tens of milliseconds: the window's thread hands what
// it no longer shows here instead of waiting for that. The memory is freed there when `held`
// was its last owner; the caller must not use `held` any more.
void releaseAway(std::shared_ptr<void> held);
template <class T> void releaseAway(T&& value)
{
    releaseAway(std::shared_ptr<void>(std::make_shared<std::decay_t<T>>(std::forward<T>(value))));
}

} // namespace Algos
