#include "curvescan.h"

#include "parallelfor.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace CurveScan
{

namespace
{

// Below this many points one thread is quicker than handing out the work.
constexpr int kParallelFrom = 1 << 16;
constexpr int kChunks = 64;

// Runs `body(chunk, begin, end)` over kChunks equal pieces of [0, n), on several threads.
template <class Body> void overChunks(int n, Body body)
{
    Algos::parallelFor(kChunks, 1, [&](int first, int last) {
        for (int c = first; c < last; ++c)
            body(c, int(qint64(n) * c / kChunks), int(qint64(n) * (c + 1) / kChunks));
    });
}

// Lowest and highest of the numbers offered in order; among equal ones the first is kept, as
// a strict comparison keeps it.
struct MinMax {
    bool found = false;
    double lower = 0, upper = 0;
    void offer(double v)
    {
        if (!found) {
            lower = upper = v;
            found = true;
            return;
        }
        if (v < lower)
            lower = v;
        if (v > upper)
            upper = v;
    }
    void offer(const MinMax& o)
    {
        if (!o.found)
            return;
        if (!found) {
            *this = o;
            return;
        }
        if (o.lower < lower)
            lower = o.lower;
        if (o.upper > upper)
            upper = o.upper;
    }
};

} // namespace

quint64 checksum(const QCPCurveDataContainer& data)
{
    if (data.isEmpty())
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&*data.constBegin());
    const std::size_t words = std::size_t(data.size()) * sizeof(QCPCurveData) / sizeof(quint64);
    auto word = [bytes](std::size_t i) {
        quint64 v;
        std::memcpy(&v, bytes + i * sizeof(quint64), sizeof v);
        return v;
    };
    if (data.size() < kParallelFrom) {
        quint64 a = 0, b = 0;
        for (std::size_t i = 0; i < words; ++i) {
            a += word(i);
            b += a;
        }
        return a ^ (b * 0x9E3779B97F4A7C15ull);
    }
    // Word i adds to b once for every running value from i on: (words − i) times. Each piece
    // counts its own words up to its end; the words after it add a · (words − end) (all modulo
    // 2^64, as the one-thread sum wraps).
    std::vector<quint64> as(kChunks), bs(kChunks);
    const int n = int(words > std::size_t(INT_MAX) ? INT_MAX : words);
    if (std::size_t(n) != words) { // more words than an int counts: one thread
        quint64 a = 0, b = 0;
        for (std::size_t i = 0; i < words; ++i) {
            a += word(i);
            b += a;
        }
        return a ^ (b * 0x9E3779B97F4A7C15ull);
    }
    std::vector<int> ends(kChunks);
    overChunks(n, [&](int c, int begin, int end) {
        quint64 a = 0, b = 0;
        for (int i = begin; i < end; ++i) {
            a += word(std::size_t(i));
            b += a;
        }
        as[c] = a;
        bs[c] = b;
        ends[c] = end;
    });
    quint64 a = 0, b = 0;
    for (int c = 0; c < kChunks; ++c) {
        a += as[c];
        b += bs[c] + as[c] * quint64(words - std::size_t(ends[c]));
    }
    return a ^ (b * 0x9E3779B97F4A7C15ull);
}

QCPRange keyRange(const QCPCurveDataContainer& data, bool& found)
{
    const int n = data.size();
    if (n < kParallelFrom)
        return const_cast<QCPCurveDataContainer&>(data).keyRange(found, QCP::sdBoth);
    const QCPCurveData* points = &*data.constBegin();
    std::vector<MinMax> parts(kChunks);
    std::vector<char> nanKey(kChunks, 0);
    overChunks(n, [&](int c, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            if (std::isnan(points[i].value))
                continue;
            if (std::isnan(points[i].key)) {
                nanKey[c] = 1;
                continue;
            }
            parts[c].offer(points[i].key);
        }
    });
    // A key that is no number among them: the one-thread pass's own rules decide.
    for (char k : nanKey)
        if (k)
            return const_cast<QCPCurveDataContainer&>(data).keyRange(found, QCP::sdBoth);
    MinMax all;
    for (const MinMax& p : parts)
        all.offer(p);
    found = all.found;
    return all.found ? QCPRange(all.lower, all.upper) : QCPRange();
}

QCPRange valueRange(const QCPCurveDataContainer& data, bool& found)
{
    const int n = data.size();
    if (n < kParallelFrom)
        return const_cast<QCPCurveDataContainer&>(data).valueRange(found, QCP::sdBoth);
    const QCPCurveData* points = &*data.constBegin();
    std::vector<MinMax> parts(kChunks);
    overChunks(n, [&](int c, int begin, int end) {
        for (int i = begin; i < end; ++i)
            if (!std::isnan(points[i].value))
                parts[c].offer(points[i].value);
    });
    MinMax all;
    for (const MinMax& p : parts)
        all.offer(p);
    found = all.found;
    return all.found ? QCPRange(all.lower, all.upper) : QCPRange();
}

namespace
{

void finiteExtent(const QCPCurveDataContainer& data, Summary& s)
{
    const int n = data.size();
    if (n == 0)
        return;
    const QCPCurveData* points = &*data.constBegin();
    std::vector<MinMax> keys(kChunks), values(kChunks);
    const auto scan = [&](int c, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            if (std::isfinite(points[i].key) && std::isfinite(points[i].value)) {
                keys[std::size_t(c)].offer(points[i].key);
                values[std::size_t(c)].offer(points[i].value);
            }
        }
    };
    if (n < kParallelFrom)
        scan(0, 0, n);
    else
        overChunks(n, scan);
    MinMax key, value;
    for (int c = 0; c < kChunks; ++c) {
        key.offer(keys[std::size_t(c)]);
        value.offer(values[std::size_t(c)]);
    }
    s.finiteFound = key.found;
    s.finiteKeyMin = key.lower;
    s.finiteKeyMax = key.upper;
    s.finiteValueMin = value.lower;
    s.finiteValueMax = value.upper;
}

} // namespace

Summary summarize(const QCPCurveDataContainer& data)
{
    Summary s;
    s.checksum = checksum(data);
    s.keyRange = keyRange(data, s.keyFound);
    s.valueRange = valueRange(data, s.valueFound);
    if (data.size() >= kPyramidFrom)
        s.pyramid = CurvePyramid::of(data);
    finiteExtent(data, s);
    return s;
}

} // namespace CurveScan
