#include "fftcore.h"
#include "filters.h"
#include "largebuffer.h"
#include "parallelfor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace Algos
{

namespace
{

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// The twiddles e^(−i·2πk/size) for k < size/2 (angle k·(−2π)/size, factor cos + i·sin).
struct Twiddles {
    int size = 0;
    std::unique_ptr<double[]> re;
    std::unique_ptr<double[]> im;
};

// The twiddle table of the largest transform so far, made once and shared by every transform
// of that size or smaller: a 10^6-point profile is filtered several times (roughness, waviness,
// each there and back), and a table of half a million sines is costly to make in a fresh
// process. Stage length len takes twiddle k at index k·(size/len), whose angle
// (k·size/len)·(−2π)/size equals k·(−2π)/len bit for bit (the factors are powers of two).
std::shared_ptr<const Twiddles> twiddlesFor(int n)
{
    static std::mutex mutex;
    static std::shared_ptr<const Twiddles> kept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (kept && kept->size >= n)
            return kept;
    }
    auto t = std::make_shared<Twiddles>();
    const int half = n / 2;
    t->size = n;
    t->re.reset(new double[std::size_t(half)]);
    t->im.reset(new double[std::size_t(half)]);
    mapLargeBuffer(t->re.get(), std::size_t(half) * sizeof(double));
    mapLargeBuffer(t->im.get(), std::size_t(half) * sizeof(double));
    double* re = t->re.get();
    double* im = t->im.get();
    parallelFor(half, 1 << 14, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            const double angle = k * (-2 * M_PI) / n;
            re[k] = std::cos(angle);
            im[k] = std::sin(angle);
        }
    });
    std::lock_guard<std::mutex> lock(mutex);
    if (!kept || kept->size < n)
        kept = t;
    return t;
}

// The butterflies k0 … k1 − 1 of one block of a stage: even and odd point at the block's
// halves, stride the step through the twiddle table.
inline void butterflies(double* even, double* odd, int k0, int k1, int stride, const double* wr,
                        const double* wi)
{
    for (int k = k0; k < k1; ++k) {
        const double cr = wr[k * stride];
        const double ci = wi[k * stride];
        const double orr = odd[2 * k];
        const double oi = odd[2 * k + 1];
        const double tr = cr * orr - ci * oi;
        const double ti = cr * oi + ci * orr;
        const double er = even[2 * k];
        const double ei = even[2 * k + 1];
        even[2 * k] = er + tr;
        even[2 * k + 1] = ei + ti;
        odd[2 * k] = er - tr;
        odd[2 * k + 1] = ei - ti;
    }
}

// One butterfly: the same arithmetic as in butterflies() above, for the pair at even and odd
// with twiddle index t.
inline void butterfly(double* even, double* odd, int t, const double* wr, const double* wi)
{
    const double cr = wr[t];
    const double ci = wi[t];
    const double orr = odd[0];
    const double oi = odd[1];
    const double tr = cr * orr - ci * oi;
    const double ti = cr * oi + ci * orr;
    const double er = even[0];
    const double ei = even[1];
    even[0] = er + tr;
    even[1] = ei + ti;
    odd[0] = er - tr;
    odd[1] = ei - ti;
}

// Values transformed through their first stages together, block by block, while they are in
// the cache (64 KiB).
constexpr int kCacheBlock = 1 << 12;

// Bit-reversal permutation: the pairs (i, reversed i) are disjoint, so they are swapped in
// parallel; each element ends where the sequential swaps put it. With `conjugate` every value is
// conjugated on the way.
void bitReversePermute(double* a, int n, bool conjugate)
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    unsigned char reversedByte[256];
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((v >> b) & 1u) << (7 - b);
        reversedByte[v] = static_cast<unsigned char>(r);
    }
    const auto reversed = [&](unsigned v) {
        const unsigned r = (unsigned(reversedByte[v & 255u]) << 24) |
                           (unsigned(reversedByte[(v >> 8) & 255u]) << 16) |
                           (unsigned(reversedByte[(v >> 16) & 255u]) << 8) | unsigned(reversedByte[v >> 24]);
        return int(r >> (32 - bits));
    };
    parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const int j = reversed(unsigned(i));
            if (i < j) {
                std::swap(a[2 * i], a[2 * j]);
                std::swap(a[2 * i + 1], a[2 * j + 1]);
                if (conjugate) {
                    a[2 * i + 1] = -a[2 * i + 1];
                    a[2 * j + 1] = -a[2 * j + 1];
                }
            } else if (conjugate && i == j) {
                a[2 * i + 1] = -a[2 * i + 1];
            }
        }
    });
}

// A stage of length len only combines values inside blocks of len, so the stages up to the
// cache block run block after block, each block through all of them (in parallel over the
// blocks): every butterfly is the same as stage by stage over the whole array.
void cacheBlockStages(double* a, int n, int block, const Twiddles& table)
{
    const double* wr = table.re.get();
    const double* wi = table.im.get();
    const int size = table.size;
    parallelFor(n / block, 1, [&](int begin, int end) {
        for (int b = begin; b < end; ++b) {
            double* base = a + 2 * std::size_t(b) * std::size_t(block);
            for (int len = 2; len <= block; len <<= 1) {
                const int h = len / 2;
                for (int start = 0; start < block; start += len)
                    butterflies(base + 2 * start, base + 2 * (start + h), 0, h, size / len, wr, wi);
            }
        }
    });
}

// The stages longer than the cache block, from length `len` on.
void longStages(double* a, int n, int len, const Twiddles& table)
{
    const double* wr = table.re.get();
    const double* wi = table.im.get();
    const int size = table.size;
    // Two stages at a time, each a pass over the whole array: stage len's two butterflies on the
    // four values j, j + h, j + len, j + len + h of a block of 2·len, then stage 2·len's two on
    // the same four values, which no other butterfly of either stage touches. So every butterfly
    // computes what it computes stage by stage, with half the passes over memory. The
    // quadruples are split over threads.
    for (; 2 * len <= n; len <<= 2) {
        const int h = len / 2;
        const int stride = size / len;
        const int stride2 = size / (2 * len);
        parallelFor(n / 4, 1 << 13, [&](int begin, int end) {
            for (int q = begin; q < end; ++q) {
                const int blockIndex = q / h;
                const int j = q - blockIndex * h;
                double* v0 = a + 2 * (std::size_t(blockIndex) * std::size_t(2 * len) + std::size_t(j));
                double* v1 = v0 + 2 * std::size_t(h);
                double* v2 = v0 + 2 * std::size_t(len);
                double* v3 = v2 + 2 * std::size_t(h);
                butterfly(v0, v1, j * stride, wr, wi);
                butterfly(v2, v3, j * stride, wr, wi);
                butterfly(v0, v2, j * stride2, wr, wi);
                butterfly(v1, v3, (j + h) * stride2, wr, wi);
            }
        });
    }
    // A last stage left alone: its n/2 butterflies touch disjoint pairs and are split over
    // threads.
    const int half = n / 2;
    for (; len <= n; len <<= 1) {
        const int h = len / 2;
        const int stride = size / len;
        parallelFor(half, 1 << 14, [&](int begin, int end) {
            for (int b = begin; b < end;) {
                const int blockIndex = b / h;
                const int k0 = b - blockIndex * h;
                const int k1 = std::min(h, k0 + (end - b));
                double* even = a + 2 * (std::size_t(blockIndex) * std::size_t(len));
                butterflies(even, even + 2 * h, k0, k1, stride, wr, wi);
                b += k1 - k0;
            }
        });
    }
}

// Iterative radix-2 decimation in time. It performs exactly the arithmetic of the recursive
// split into even and odd halves: the same butterflies in the same order of operands, with the
// twiddles of the shared table. With `conjugate` every value is conjugated first (the inverse
// transform), during the permutation.
void transform(double* a, int n, bool conjugate)
{
    if (n < 2 || !isPowerOfTwo(n)) {
        if (conjugate && n == 1)
            a[1] = -a[1];
        return;
    }
    bitReversePermute(a, n, conjugate);
    const std::shared_ptr<const Twiddles> table = twiddlesFor(n);
    const int block = std::min(n, kCacheBlock);
    cacheBlockStages(a, n, block, *table);
    longStages(a, n, 2 * block, *table);
}

} // namespace

void fftInPlace(double* data, int n)
{
    if (n < 2 || !isPowerOfTwo(n))
        return;
    transform(data, n, false);
}

void ifftInPlace(double* data, int n)
{
    if (n < 1 || !isPowerOfTwo(n))
        return;
    // Conjugate, transform, then the real part / n and the negated imaginary part / n.
    transform(data, n, true);
    parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            data[2 * i] = data[2 * i] / n;
            data[2 * i + 1] = -data[2 * i + 1] / n;
        }
    });
}

void fft(QVector<std::complex<double>>& data)
{
    fftInPlace(reinterpret_cast<double*>(data.data()), data.size());
}

void ifft(QVector<std::complex<double>>& data)
{
    ifftInPlace(reinterpret_cast<double*>(data.data()), data.size());
}

} // namespace Algos
