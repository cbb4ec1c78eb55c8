#pragma once

#include <QVector>

#include <cstddef>

// The binary ".130" trace file, little-endian: 700 header bytes (the sample count n, a signed
// 32-bit integer at offset 440, and the x step, a double at offset 520), n signed 16-bit
// samples, then an 80-byte block whose first 8 bytes are the height scale (a double).
namespace Trace130Format
{

struct Data {
    bool ok = false;  // false: the file is shorter than it announces, or an x or height not finite
    qint32 count = 0; // n as announced (below 1: no samples)
    double step = 0.0;
    double scale = 0.0;
    QVector<qint16> samples;
};

constexpr std::size_t kHeaderSize = 700;
constexpr std::size_t kCountOffset = 440;
constexpr std::size_t kStepOffset = 520;
constexpr std::size_t kScaleBlockSize = 80;

// Decodes the bytes. Never reads past `size` and never reserves room for more samples than
// the bytes hold. A file with n below 1 is valid without a scale block.
Data parse(const char* data, std::size_t size);

// Point i of the file: {i × step, sample_i × scale, 0}.
inline void point(const Data& d, int i, double* out)
{
    out[0] = i * d.step;
    out[1] = d.samples[i] * d.scale;
    out[2] = 0.0;
}

} // namespace Trace130Format
