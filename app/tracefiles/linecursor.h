#pragma once

#include <cstddef>

// Walks the lines of a byte buffer without copying. A line ends at '\n' (not included); the
// text after the last '\n' is a line only when it is not empty, so a final "\n" adds none.
class LineCursor
{
public:
    LineCursor(const char* data, std::size_t size) : m_pos(data), m_end(data + size) {}

    bool atEnd() const { return m_pos >= m_end; }

    // The next line without consuming it; false at the end.
    bool peek(const char*& begin, const char*& end) const
    {
        if (atEnd())
            return false;
        begin = m_pos;
        end = lineEnd();
        return true;
    }

    // The next line, consumed; false at the end.
    bool next(const char*& begin, const char*& end)
    {
        if (!peek(begin, end))
            return false;
        m_pos = end < m_end ? end + 1 : m_end;
        return true;
    }

    // Consumes the line that `end` (from peek) ends.
    void skipPast(const char* end) { m_pos = end < m_end ? end + 1 : m_end; }
    // Number of lines from here to the end of the buffer.
    std::size_t remainingLines() const;

    const char* position() const { return m_pos; }

private:
    const char* lineEnd() const;

    const char* m_pos;
    const char* m_end;
};
