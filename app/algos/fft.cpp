#include "filters.h"
#include "parallelfor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Algos
{

namespace
{

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

// Iterative radix-2 decimation in time. It performs exactly the arithmetic of the recursive
// split into even and odd halves: the same butterflies in the same order of operands, and the
// twiddle e^(−i·2πk/n) of a stage of size n taken from the table of the full size N at index
// k·N/n, whose angle (k·N/n)·(−2π)/N equals k·(−2π)/n bit for bit (the factors are powers of two).
void fft(QVector<std::complex<double>>& data)
{
    const int n = data.size();
    if (n < 2 || !isPowerOfTwo(n))
        return;
    double* a = reinterpret_cast<double*>(data.data());

    // Bit-reversal permutation: the pairs (i, reversed i) are disjoint, so they are swapped in
    // parallel; each element ends where the sequential swaps put it.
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
        const unsigned r = (unsigned(reversedByte[v & 255u]) << 24) | (unsigned(reversedByte[(v >> 8) & 255u]) << 16) |
                           (unsigned(reversedByte[(v >> 16) & 255u]) << 8) | unsigned(reversedByte[v >> 24]);
        return int(r >> (32 - bits));
    };
    parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const int j = reversed(unsigned(i));
            if (i < j) {
                std::swap(a[2 * i], a[2 * j]);
                std::swap(a[2 * i + 1], a[2 * j + 1]);
            }
        }
    });

    const int half = n / 2;
    std::vector<double> wr(half), wi(half);
    parallelFor(half, 1 << 14, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            const double angle = k * (-2 * M_PI) / n;
            wr[k] = std::cos(angle);
            wi[k] = std::sin(angle);
        }
    });

    // Each stage's n/2 butterflies touch disjoint pairs: they are split over threads, every one
    // computed by the same expressions as in the plain loops.
    for (int len = 2; len <= n; len <<= 1) {
        const int h = len / 2;
        const int stride = n / len;
        parallelFor(half, 1 << 14, [&](int begin, int end) {
            for (int b = begin; b < end;) {
                const int block = b / h;
                const int k0 = b - block * h;
                const int k1 = std::min(h, k0 + (end - b));
                double* even = a + 2 * (block * len);
                double* odd = even + 2 * h;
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
                b += k1 - k0;
            }
        });
    }
}

void ifft(QVector<std::complex<double>>& data)
{
    const int n = data.size();
    if (n < 1 || !isPowerOfTwo(n))
        return;
    std::complex<double>* d = data.data();
    parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            d[i] = std::conj(d[i]);
    });
    fft(data);
    d = data.data();
    parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            d[i] = std::complex<double>(d[i].real() / n, -d[i].imag() / n);
    });
}

} // namespace Algos
