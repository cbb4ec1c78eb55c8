/*
 * Reads one plain-column line into numbers. It reads up to `columns` blank-separated tokens, and
 * slots without a token stay 0. A line of only blanks is Blank. The first token that is no number
 * makes the row NotANumber.
 */
#include "plaincolumns.h"

#include "numbertext.h"

namespace PlainColumns
{

namespace
{
inline bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

Row parseRow(const char* b, const char* e, double* out, int columns)
{
    bool any = false;
    for (int c = 0; c < columns; ++c) {
        out[c] = 0.0;
        while (b < e && isBlankChar(*b))
            ++b;
        const char* t = b;
        while (b < e && !isBlankChar(*b))
            ++b;
        if (t == b)
            continue;
        any = true;
        // Stops at once, leaving the later slots unset for this call.
        if (!NumberText::parseToken(t, b, out[c]))
            return Row::NotANumber;
    }
    return any ? Row::Point : Row::Blank;
}

} // namespace PlainColumns
