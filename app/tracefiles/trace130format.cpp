#include "trace130format.h"

#include <algorithm>
#include <cstdlib>

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Trace130Format
{

namespace
{

double readDouble(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

Data parse(const char* data, std::size_t size)
{
    Data d;
    if (size < kHeaderSize)
        return d;
    d.count = qFromLittleEndian<qint32>(data + kCountOffset);
    d.step = readDouble(data + kStepOffset);
    const std::size_t n = d.count > 0 ? std::size_t(d.count) : 0;
    const std::size_t available = size - kHeaderSize;
    // The samples and at least the scale's 8 bytes must be there.
    if (n > 0 && (available < 8 || n > (available - 8) / 2))
        return d;
    if (available >= 2 * n + 8)
        d.scale = readDouble(data + kHeaderSize + 2 * n);
    else if (n > 0)
        return d;
    if (n > 0 && (!std::isfinite(d.step) || !std::isfinite(d.scale)))
        return d;
    d.samples.resize(int(n));
    const char* s = data + kHeaderSize;
    qint32 largest = 0; // the largest sample magnitude
    for (std::size_t i = 0; i < n; ++i) {
        d.samples[int(i)] = qFromLittleEndian<qint16>(s + 2 * i);
        largest = std::max(largest, std::abs(qint32(d.samples[int(i)])));
    }
    // A step or scale so large that a point's x or height overflows is a damaged file too.
    if (n > 0 && (!std::isfinite(double(n - 1) * d.step) || !std::isfinite(largest * d.scale))) {
        d.samples.clear();
        return d;
    }
    d.ok = true;
    return d;
}

} // namespace Trace130Format
