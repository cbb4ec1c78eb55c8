#pragma once

#include <cstddef>

namespace Algos
{

// Prepares a large buffer about to be filled for the first time (a long trace's column, a
// filter's spectrum): asks for huge pages and maps its pages on parallelFor's threads, instead
// of one page fault per 4 KiB while it is written, which is slow on a virtual machine. The
// contents do not change; small buffers and systems without these calls are left as they are.
void mapLargeBuffer(void* data, std::size_t bytes);

} // namespace Algos
