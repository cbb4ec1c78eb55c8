/*
 * Line scanning for LineCursor by memchr, from the cursor to the end of the buffer.
 */
#include "linecursor.h"

#include <cstring>

const char* LineCursor::lineEnd() const
{
    const void* nl = std::memchr(m_pos, '\n', std::size_t(m_end - m_pos));
    return nl ? static_cast<const char*>(nl) : m_end;
}

std::size_t LineCursor::remainingLines() const
{
    std::size_t count = 0;
    const char* p = m_pos;
    while (p < m_end) {
        const void* nl = std::memchr(p, '\n', std::size_t(m_end - p));
        // Counted before the check, so text after the last '\n' is one more line, and after a
        // final '\n' the loop stops with none added.
        ++count;
        if (!nl)
            break;
        p = static_cast<const char*>(nl) + 1;
    }
    return count;
}
