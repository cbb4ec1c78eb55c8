#include "numbertoken.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace NumberToken
{

namespace
{

// Whether a well-formed number token that the parser found out of range lies below 1 in
// magnitude (it underflowed) rather than above (it overflowed): the decimal place of its first
// non-zero digit plus its exponent.
bool belowOne(const char* b, const char* e)
{
    if (b < e && (*b == '-' || *b == '+'))
        ++b;
    long long place = 0;
    bool found = false;
    bool fraction = false;
    for (; b < e && *b != 'e' && *b != 'E'; ++b) {
        if (*b == '.') {
            fraction = true;
        } else if (!fraction) {
            if (found)
                ++place; // a further integer digit
            else if (*b != '0')
                found = true;
        } else if (!found) {
            --place;
            found = *b != '0';
        }
    }
    if (!found)
        return true;
    long long exponent = 0;
    bool negative = false;
    if (b < e) {
        ++b;
        if (b < e && (*b == '-' || *b == '+'))
            negative = *b++ == '-';
        for (; b < e; ++b)
            exponent = std::min<long long>(exponent * 10 + (*b - '0'), 1000000000LL);
    }
    return place + (negative ? -exponent : exponent) < 0;
}

} // namespace

TokenRead readToken(const char* begin, const char* end, double& value)
{
    if (begin >= end)
        return TokenRead::NotANumber;
    // from_chars takes no leading '+'.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return TokenRead::NotANumber;
    }
    // Refuse the words from_chars would take ("nan", "inf", "infinity").
    const char c = (*begin == '-' && begin + 1 < end) ? begin[1] : *begin;
    if (!((c >= '0' && c <= '9') || c == '.'))
        return TokenRead::NotANumber;
    double v = 0.0;
    const auto res = std::from_chars(begin, end, v, std::chars_format::general);
    if (res.ptr != end)
        return TokenRead::NotANumber;
    if (res.ec == std::errc::result_out_of_range) {
        // A number too small for a double is the nearest one, zero; one too large is refused.
        if (!belowOne(begin, end))
            return TokenRead::TooLarge;
        v = *begin == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        return TokenRead::NotANumber;
    }
    value = v;
    return TokenRead::Number;
}

bool parseToken(const char* begin, const char* end, double& value)
{
    return readToken(begin, end, value) == TokenRead::Number;
}

} // namespace NumberToken
