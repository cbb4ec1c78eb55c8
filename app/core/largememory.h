#pragma once

#include <cstddef>

// Large buffers (a 10^6-point trace's columns are 8 MB each) filled for the first time take one
// page fault per 4 KiB, which is slow on a virtual machine. Both calls act on the whole pages
// inside [data, data + bytes), never change the contents, and do nothing where the system lacks
// them (or for a buffer too small to matter).

// Asks the kernel to back the buffer with huge pages (only whole 2 MiB blocks are advised).
void adviseLargeBuffer(void* data, std::size_t bytes);
// Maps the buffer's pages writable now, in one call instead of a fault per page; several
// threads may prepare separate parts at once.
void populateLargeBuffer(void* data, std::size_t bytes);
