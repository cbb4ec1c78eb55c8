/*
 * Converts calibration coefficients to and from the instrument's 120-byte block. Three ratios are
 * scaled by 1 000 000 and the rack value by 100. Each becomes a signed 32-bit little-endian
 * integer, and the rest of the block is zero.
 */
#include "coefficientblock.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

constexpr double kRatioScale = 1000000.0;
constexpr double kRackScale = 100.0;

bool toScaled(double value, double scale, qint32* out)
{
    // Rounding comes before the range check: 1.0000004 × 1 000 000 rounds to 1 000 000. NaN and
    // infinity fail isfinite. A ratio must stay within about ±2147.48.
    const double v = std::round(value * scale);
    if (!std::isfinite(v) || v < double(std::numeric_limits<qint32>::min()) ||
        v > double(std::numeric_limits<qint32>::max()))
        return false;
    *out = qint32(v);
    return true;
}

void putLe32(QByteArray& b, int at, qint32 value)
{
    // Passing through quint32 writes the two's-complement bytes, so -1 becomes FF FF FF FF.
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

qint32 le32(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(b[at + i])) << (8 * i);
    // Assembled unsigned and then cast back, so FF FF FF FF reads as -1 again.
    return qint32(v);
}

} // namespace

std::optional<QByteArray> encodeCoefficientBlock(const Coefficients& c)
{
    qint32 values[4];
    if (!toScaled(c.xCompression, kRatioScale, &values[0]) ||
        !toScaled(c.yCompression, kRatioScale, &values[1]) ||
        !toScaled(c.displacement, kRatioScale, &values[2]) ||
        !toScaled(c.rackPerpendicular, kRackScale, &values[3]))
        return std::nullopt;
    // The block is zero-filled, so bytes 16 to 119 stay zero.
    QByteArray block(kCoefficientBlockSize, '\0');
    for (int i = 0; i < 4; ++i)
        putLe32(block, i * 4, values[i]);
    return block;
}

std::optional<Coefficients> decodeCoefficientBlock(const QByteArray& block)
{
    if (block.size() < kCoefficientBlockSize)
        return std::nullopt;
    Coefficients c;
    // Only the first 16 bytes are read. A longer block is accepted and its extra bytes are
    // ignored.
    c.xCompression = le32(block, 0) / kRatioScale;
    c.yCompression = le32(block, 4) / kRatioScale;
    c.displacement = le32(block, 8) / kRatioScale;
    c.rackPerpendicular = le32(block, 12) / kRackScale;
    return c;
}
