/*
 * Converts between doubles and the number texts of trace files: the shortest text that reads back
 * to the same double, a strict reader for one token, and a splitter that reads a row into a fixed
 * number of columns.
 */
#include "numbertext.h"

#include <charconv>
#include <cmath>

namespace NumberText
{

void appendShortest(QByteArray& out, double value)
{
    char buf[32];
    // With no precision given, to_chars writes the shortest round-trip form; that form of any
    // double fits in 32 characters.
    const auto res = std::to_chars(buf, buf + sizeof(buf), value);
    out.append(buf, int(res.ptr - buf));
}

bool parseToken(const char* begin, const char* end, double& value)
{
    if (begin >= end)
        return false;
    // from_chars takes no leading '+'.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return false;
    }
    // Refuse the words from_chars would take ("nan", "inf", "infinity").
    const char c = (*begin == '-' && begin + 1 < end) ? begin[1] : *begin;
    if (!((c >= '0' && c <= '9') || c == '.'))
        return false;
    double v = 0.0;
    // A `ptr` short of `end` refuses trailing text, so "12abc" fails.
    const auto res = std::from_chars(begin, end, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Zeroes every slot before reading it, so missing tokens read as 0. After the first bad token,
// later tokens are still counted but not parsed. Tokens beyond `columns` are never looked at.
RowScan scanRow(const char* b, const char* e, double* out, int columns)
{
    RowScan scan;
    for (int c = 0; c < columns; ++c) {
        out[c] = 0.0;
        while (b < e && isBlankChar(*b))
            ++b;
        const char* t = b;
        while (b < e && !isBlankChar(*b))
            ++b;
        if (t == b)
            continue;
        ++scan.tokens;
        if (!scan.bad && !parseToken(t, b, out[c]))
            scan.bad = true;
    }
    return scan;
}

} // namespace NumberText
