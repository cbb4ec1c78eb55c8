#include "filters.h"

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

    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(a[2 * i], a[2 * j]);
            std::swap(a[2 * i + 1], a[2 * j + 1]);
        }
    }

    const int half = n / 2;
    std::vector<double> wr(half), wi(half);
    for (int k = 0; k < half; ++k) {
        const double angle = k * (-2 * M_PI) / n;
        wr[k] = std::cos(angle);
        wi[k] = std::sin(angle);
    }

    for (int len = 2; len <= n; len <<= 1) {
        const int h = len / 2;
        const int stride = n / len;
        for (int start = 0; start < n; start += len) {
            double* even = a + 2 * start;
            double* odd = a + 2 * (start + h);
            for (int k = 0; k < h; ++k) {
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
    }
}

void ifft(QVector<std::complex<double>>& data)
{
    const int n = data.size();
    if (n < 1 || !isPowerOfTwo(n))
        return;
    for (auto& v : data)
        v = std::conj(v);
    fft(data);
    for (auto& v : data)
        v = std::complex<double>(v.real() / n, -v.imag() / n);
}

} // namespace Algos
