#include "numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace NumberText
{

void appendShortest(QByteArray& out, double value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof(buf), value);
    out.append(buf, int(res.ptr - buf));
}

namespace
{

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Appends the digits from p on to the mantissa (wrapping past 19 digits, which the caller
// refuses), eight at a time while eight are there; returns how many there were.
inline int digitRun(const char*& p, const char* e, std::uint64_t& mantissa)
{
    const char* from = p;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (e - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        // Every byte '0' … '9': its high half 3, and still 3 after adding 6.
        if (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
            0x3333333333333333ull)
            break;
        // The eight digits as a number: pairs, then fours, then the eight (first digit highest).
        v -= 0x3030303030303030ull;
        v = v * 10 + (v >> 8);
        v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
             ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
            32;
        mantissa = mantissa * 100000000u + v;
        p += 8;
    }
#endif
    for (; p < e && unsigned(*p - '0') < 10u; ++p)
        mantissa = mantissa * 10u + unsigned(*p - '0');
    return int(p - from);
}

// The common plain token ("-12.5", "2000000", "0.013") read without the general parser.
// Succeeds only when the token is [-]digits[.digits] ending at a blank or at `e`, with a
// mantissa below 2^53 and at most 22 decimals: then mantissa / 10^decimals is one correctly
// rounded division of two exact doubles, the same value the general parser gives. Anything
// else (exponents, '+', long mantissas, stray characters) is left to parseToken.
inline bool quickToken(const char*& b, const char* e, double& value)
{
    const char* p = b;
    const bool negative = p < e && *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    int run = digitRun(p, e, mantissa);
    digits += run;
    if (p < e && *p == '.') {
        ++p;
        run = digitRun(p, e, mantissa);
        digits += run;
        decimals += run;
    }
    if (digits == 0 || digits > 19 || decimals > 22 || mantissa > (std::uint64_t(1) << 53))
        return false;
    if (p < e && !isBlankChar(*p))
        return false;
    const double v = double(mantissa) / kExactPow10[decimals];
    value = negative ? -v : v;
    b = p;
    return true;
}

} // namespace

RowScan scanRow(const char* b, const char* e, double* out, int columns)
{
    RowScan scan;
    for (int c = 0; c < columns; ++c) {
        out[c] = 0.0;
        while (b < e && isBlankChar(*b))
            ++b;
        if (b == e)
            continue;
        ++scan.tokens;
        if (!scan.bad && quickToken(b, e, out[c]))
            continue;
        const char* t = b;
        while (b < e && !isBlankChar(*b))
            ++b;
        if (!scan.bad && !parseToken(t, b, out[c]))
            scan.bad = true;
    }
    return scan;
}

} // namespace NumberText
