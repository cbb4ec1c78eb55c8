#include "filters.h"
#include "fftcore.h"
#include "largebuffer.h"
#include "parallelfor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace Algos
{

namespace
{

bool isTwoColumnProfile(const TraceData& profile)
{
    return profile.size() == 2 && profile[0].size() == profile[1].size() && !profile[0].isEmpty();
}

// Linear interpolation of the n points (xAt(k), yAt(k)) at the abscissas xs(i), i < count, with
// one forward scan index (never moving back): abscissas before the second point use the first
// segment, abscissas past the last point take the last height. put(i, height) receives each result.
template <typename XAt, typename YAt, typename Xs, typename Emit>
void interpolateScan(int n, XAt xAt, YAt yAt, int count, Xs xs, Emit put)
{
    int k = 1;
    for (int i = 0; i < count; ++i) {
        const double gx = xs(i);
        while (k < n && gx > xAt(k))
            ++k;
        if (k >= n)
            put(i, yAt(n - 1));
        else
            put(i, yAt(k - 1) + (gx - xAt(k - 1)) / (xAt(k) - xAt(k - 1)) * (yAt(k) - yAt(k - 1)));
    }
}

// Where interpolateScan's index stands after the query gx when the points' abscissas and the
// queries are both nondecreasing: the smallest k in [1, n) with !(gx > xAt(k)), else n.
template <typename XAt> int scanIndexAt(int n, XAt xAt, double gx)
{
    int lo = 1;
    int hi = std::max(n, 1);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (gx > xAt(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

constexpr int kScanGrain = 1 << 15;

// interpolateScan over the queries first … first + count − 1, split over threads when `ordered`
// says the points' abscissas and the queries are nondecreasing (no NaN): each piece starts
// where the one forward scan would stand, so every height is the same expression of the same
// two points. Unordered input runs the one scan.
template <typename XAt, typename YAt, typename Xs, typename Emit>
void interpolateScanSplit(bool ordered, int n, XAt xAt, YAt yAt, int count, Xs xs, Emit put)
{
    if (!ordered || count <= kScanGrain) {
        interpolateScan(n, xAt, yAt, count, xs, put);
        return;
    }
    parallelFor(count, kScanGrain, [&](int begin, int end) {
        int k = scanIndexAt(n, xAt, xs(begin));
        for (int i = begin; i < end; ++i) {
            const double gx = xs(i);
            while (k < n && gx > xAt(k))
                ++k;
            if (k >= n)
                put(i, yAt(n - 1));
            else
                put(i, yAt(k - 1) + (gx - xAt(k - 1)) / (xAt(k) - xAt(k - 1)) * (yAt(k) - yAt(k - 1)));
        }
    });
}

// True when x[0] ≤ x[1] ≤ … ≤ x[n − 1] (a NaN anywhere makes it false).
bool isNondecreasing(const double* x, int n)
{
    if (n <= kScanGrain) {
        for (int i = 1; i < n; ++i)
            if (!(x[i - 1] <= x[i]))
                return false;
        return true;
    }
    const int pieces = (n + kScanGrain - 1) / kScanGrain;
    std::vector<char> ok(std::size_t(pieces), 1);
    parallelFor(pieces, 1, [&](int begin, int end) {
        for (int p = begin; p < end; ++p) {
            const int from = std::max(1, p * kScanGrain);
            const int to = std::min(n, (p + 1) * kScanGrain);
            for (int i = from; i < to; ++i)
                if (!(x[i - 1] <= x[i])) {
                    ok[std::size_t(p)] = 0;
                    break;
                }
        }
    });
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

// A column of n values whose pages are mapped before it is filled (a filtered profile of 10^6
// points would otherwise fault page by page).
QVector<double> largeColumn(int n)
{
    QVector<double> column;
    column.reserve(n);
    mapLargeBuffer(column.data(), std::size_t(n) * sizeof(double));
    column.resize(n);
    return column;
}

// The filter's spectrum of N complex values. One buffer is kept for the next filter once its
// filter ends (the largest one returned), so that the roughness and waviness profiles of a long
// trace, and its repeats, do not each map and fault a new 16 MB.
class SpectrumBuffer
{
public:
    explicit SpectrumBuffer(int n) : m_size(std::size_t(n) * 2)
    {
        {
            std::lock_guard<std::mutex> lock(spareMutex());
            if (spare().data && spare().size >= m_size) {
                m_data = std::move(spare().data);
                m_capacity = spare().size;
                spare().size = 0;
            }
        }
        if (!m_data) {
            m_data.reset(new double[m_size]);
            m_capacity = m_size;
            mapLargeBuffer(m_data.get(), m_size * sizeof(double));
        }
    }
    ~SpectrumBuffer()
    {
        std::lock_guard<std::mutex> lock(spareMutex());
        if (!spare().data || spare().size < m_capacity) {
            spare().data = std::move(m_data);
            spare().size = m_capacity;
        }
    }
    SpectrumBuffer(const SpectrumBuffer&) = delete;
    SpectrumBuffer& operator=(const SpectrumBuffer&) = delete;

    double* data() const { return m_data.get(); }

private:
    struct Spare {
        std::unique_ptr<double[]> data;
        std::size_t size = 0;
    };
    static std::mutex& spareMutex()
    {
        static std::mutex m;
        return m;
    }
    static Spare& spare()
    {
        static Spare s;
        return s;
    }

    std::unique_ptr<double[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

QVector<double> interpolate(const QVector<double>& x, const QVector<double>& y, const double* xs, int count)
{
    QVector<double> out(count);
    interpolateScan(
        x.size(), [&](int k) { return x[k]; }, [&](int k) { return y[k]; }, count,
        [&](int i) { return xs[i]; }, [&](int i, double v) { out[i] = v; });
    return out;
}

// Size of the equally spaced grid of the filter: the count itself when it is a power of two,
// otherwise 2^(⌊ln(count)/ln 2⌋ + 1).
int gridSize(int count)
{
    if ((count & (count - 1)) == 0)
        return count;
    return 1 << (int(std::floor(std::log(double(count)) / 0.6931471805599453)) + 1);
}

// Transmission of the Gaussian band for a wavelength; an infinite wavelength passes nothing.
double transmission(double lambda, double cutoff, double shortCutoff)
{
    constexpr double pi = 3.141592653589793;
    if (lambda > kNoLongCutoff)
        return 0;
    const double s = 0.4697 * shortCutoff / lambda;
    const double l = 0.4697 * cutoff / lambda;
    return std::abs(std::exp(-pi * s * s) - std::exp(-pi * l * l));
}

void scaleBin(std::complex<double>& bin, double lambda, double t)
{
    if (lambda > kNoLongCutoff)
        bin = 0;
    else
        bin = std::complex<double>(bin.real() * t, bin.imag() * t);
}

} // namespace

double shortCutoffFor(double cutoff)
{
    if (cutoff == 80)
        return 2.6666666666666665;
    if (cutoff == 250)
        return 2.5;
    return cutoff / 300;
}

TraceData resampleToPowerOfTwo(const TraceData& profile)
{
    if (!isTwoColumnProfile(profile))
        return {};
    const int count = profile[0].size();
    if ((count & (count - 1)) == 0)
        return profile;
    const int N = gridSize(count);
    const double first = profile[0].first();
    const double step = (profile[0].last() - first) / (N - 1);
    QVector<double> grid(N);
    for (int i = 0; i < N; ++i)
        grid[i] = step * i + first;
    QVector<double> heights = interpolate(profile[0], profile[1], grid.constData(), N);
    return {grid, heights};
}

TraceData resampleAt(const TraceData& profile, const QVector<double>& xs)
{
    if (!isTwoColumnProfile(profile))
        return {};
    return {xs, interpolate(profile[0], profile[1], xs.constData(), xs.size())};
}

void applyGaussTransmission(QVector<std::complex<double>>& spectrum, const QVector<double>& wavelengths,
                            double cutoff, double shortCutoff)
{
    const int n = std::min(spectrum.size(), wavelengths.size());
    for (int i = 0; i < n; ++i)
        scaleBin(spectrum[i], wavelengths[i], transmission(wavelengths[i], cutoff, shortCutoff));
}

TraceData trimEdges(const TraceData& profile, double width)
{
    if (profile.isEmpty() || profile[0].isEmpty())
        return profile;
    const QVector<double>& x = profile[0];
    const double x0 = x.first();
    const double xl = x.last();
    if (width > xl - x0)
        return profile;
    const double h = width / 2;
    if (x0 + h >= xl - h)
        return profile;
    int rows = x.size();
    for (const auto& column : profile)
        rows = std::min(rows, column.size());
    // With increasing x the kept points are one run; test every point all the same.
    TraceData result(profile.size());
    for (auto& column : result)
        column.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        if (x0 + h <= x[i] && x[i] <= xl - h)
            for (int c = 0; c < profile.size(); ++c)
                result[c].append(profile[c][i]);
    }
    return result;
}

namespace
{

// Scales the spectrum of the grid (N bins of step d) by the band's transmission.
void scaleSpectrum(double* s, int N, double d, double cutoff, double shortCutoff)
{
    // Bin k holds the frequency min(k, N − k) / (N·d) of the grid with step d, so both bins of
    // one frequency get the same wavelength N·d / min(k, N − k); the constant term gets 1e9.
    const double dcWavelength = 1 / 1e-9;
    auto* bins = reinterpret_cast<std::complex<double>*>(s);
    scaleBin(bins[0], dcWavelength, transmission(dcWavelength, cutoff, shortCutoff));
    parallelFor(N / 2, 1 << 14, [&](int begin, int end) {
        for (int k = begin + 1; k <= end; ++k) {
            const double lambda = N * d / k;
            const double t = transmission(lambda, cutoff, shortCutoff);
            scaleBin(bins[k], lambda, t);
            if (N - k != k)
                scaleBin(bins[N - k], lambda, t);
        }
    });
}

// Two bands in one spectrum: bin S becomes S·tA + i·S·tB. The heights are real, so the back
// transform of the band A spectrum is real and that of band B too: one back transform then
// gives band A as its real part and band B as its imaginary part (to the rounding of the
// transform), instead of two.
void scaleSpectrumPair(double* s, int N, double d, double cutoff, double shortA, double shortB)
{
    auto* bins = reinterpret_cast<std::complex<double>*>(s);
    const auto scale = [](std::complex<double>& bin, double lambda, double tA, double tB) {
        if (lambda > kNoLongCutoff) {
            bin = 0;
            return;
        }
        const double a = bin.real(), b = bin.imag();
        bin = std::complex<double>(a * tA - b * tB, b * tA + a * tB);
    };
    const double dcWavelength = 1 / 1e-9;
    scale(bins[0], dcWavelength, transmission(dcWavelength, cutoff, shortA),
          transmission(dcWavelength, cutoff, shortB));
    parallelFor(N / 2, 1 << 14, [&](int begin, int end) {
        for (int k = begin + 1; k <= end; ++k) {
            const double lambda = N * d / k;
            const double tA = transmission(lambda, cutoff, shortA);
            const double tB = transmission(lambda, cutoff, shortB);
            scale(bins[k], lambda, tA, tB);
            if (N - k != k)
                scale(bins[N - k], lambda, tA, tB);
        }
    });
}

// The filtered grid (part 0: the real parts of the back-transformed spectrum s, part 1 the
// imaginary parts) onto the input's abscissas, keeping the points at least width/2 from
// either end.
TraceData bandOnInput(const double* s, int part, int N, double d, const double* x, int count, bool xOrdered,
                      double width)
{
    // Filtered point j lies at x0 + j·d.
    const double x0 = x[0];
    const double xl = x[count - 1];
    const double h = width / 2;
    const bool keepAll = width > xl - x0 || x0 + h >= xl - h;
    const auto kept = [&](double xi) { return keepAll || (x0 + h <= xi && xi <= xl - h); };
    const auto gridX = [&](int j) { return x0 + j * d; };
    const auto gridY = [&](int j) { return s[2 * j + part]; };
    const bool gridOrdered = std::isfinite(x0) && std::isfinite(d) && d >= 0;
    TraceData result(2);
    if (xOrdered && gridOrdered) {
        // Increasing abscissas keep one run of points: [first, last).
        int first = 0;
        int last = count;
        if (!keepAll) {
            first = int(std::partition_point(x, x + count, [&](double xi) { return !(x0 + h <= xi); }) - x);
            last =
                int(std::partition_point(x + first, x + count, [&](double xi) { return xi <= xl - h; }) - x);
        }
        const int keptRun = last - first;
        result[0] = largeColumn(keptRun);
        result[1] = largeColumn(keptRun);
        double* rx = result[0].data();
        double* ry = result[1].data();
        parallelFor(keptRun, kScanGrain,
                    [&](int begin, int end) { std::copy(x + first + begin, x + first + end, rx + begin); });
        interpolateScanSplit(
            true, N, gridX, gridY, keptRun, [&](int i) { return x[first + i]; },
            [&](int i, double v) { ry[i] = v; });
        return result;
    }
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
        keptCount += kept(x[i]) ? 1 : 0;
    result[0].reserve(keptCount);
    result[1].reserve(keptCount);
    interpolateScan(
        N, gridX, gridY, count, [&](int i) { return x[i]; },
        [&](int i, double v) {
            if (kept(x[i])) {
                result[0].append(x[i]);
                result[1].append(v);
            }
        });
    return result;
}

} // namespace

// The steps of resampleToPowerOfTwo, fft, applyGaussTransmission, ifft, resampleAt and trimEdges,
// fused so that a profile of a million points does not pass through a dozen full-size copies:
// every value is computed by the same expressions as in those functions. The interpolations
// run on several threads when the abscissas increase (see interpolateScanSplit). Two bands
// share the grid, its forward transform and one back transform: a band's
// profile is what a filter of that band alone gives, to the rounding of the transform (one
// band alone is computed exactly as before).
QVector<TraceData> gaussFilterBands(const TraceData& profile, double cutoff,
                                    const QVector<double>& shortCutoffs)
{
    if (shortCutoffs.size() > 2) {
        // Two bands share a transform; the others get their own.
        return gaussFilterBands(profile, cutoff, shortCutoffs.mid(0, 2)) +
               gaussFilterBands(profile, cutoff, shortCutoffs.mid(2));
    }
    QVector<TraceData> results(shortCutoffs.size());
    if (!isTwoColumnProfile(profile) || shortCutoffs.isEmpty())
        return results;
    if (profile[0].first() > profile[0].last()) {
        // A profile written from right to left is filtered as its rows in order; the result
        // keeps the input's order.
        const auto reversed = [](TraceData columns) {
            for (QVector<double>& c : columns)
                std::reverse(c.begin(), c.end());
            return columns;
        };
        results = gaussFilterBands(reversed(TraceData{profile[0], profile[1]}), cutoff, shortCutoffs);
        for (TraceData& r : results)
            r = reversed(std::move(r));
        return results;
    }
    const QVector<double>& xColumn = profile[0];
    const double* x = xColumn.constData();
    const double* y = profile[1].constData();
    const int count = xColumn.size();
    const double x0 = x[0];
    const double L = x[count - 1] - x0;
    const bool xOrdered = isNondecreasing(x, count);

    // Heights on the equally spaced grid.
    const int N = gridSize(count);
    const SpectrumBuffer buffer(N);
    double* s = buffer.data();
    if (N == count) {
        parallelFor(N, kScanGrain, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                s[2 * i] = y[i];
                s[2 * i + 1] = 0;
            }
        });
    } else {
        const double step = L / (N - 1);
        const bool gridOrdered = std::isfinite(x0) && std::isfinite(step) && step >= 0;
        interpolateScanSplit(
            xOrdered && gridOrdered, count, [&](int k) { return x[k]; }, [&](int k) { return y[k]; }, N,
            [&](int i) { return step * i + x0; },
            [&](int i, double v) {
                s[2 * i] = v;
                s[2 * i + 1] = 0;
            });
    }
    fftInPlace(s, N);

    const double d = N > 1 ? L / (N - 1) : 0;
    // Plain smoothing (no long cut-off) trims by the short cut-off.
    const auto width = [cutoff](double shortCutoff) {
        return cutoff == kNoLongCutoff ? shortCutoff : cutoff;
    };
    const double shortA = shortCutoffs.at(0);
    if (shortCutoffs.size() == 2) {
        const double shortB = shortCutoffs.at(1);
        scaleSpectrumPair(s, N, d, cutoff, shortA, shortB);
        ifftInPlace(s, N);
        results[0] = bandOnInput(s, 0, N, d, x, count, xOrdered, width(shortA));
        results[1] = bandOnInput(s, 1, N, d, x, count, xOrdered, width(shortB));
    } else {
        scaleSpectrum(s, N, d, cutoff, shortA);
        ifftInPlace(s, N);
        results[0] = bandOnInput(s, 0, N, d, x, count, xOrdered, width(shortA));
    }
    return results;
}

TraceData gaussFilter(const TraceData& profile, double cutoff, double shortCutoff)
{
    if (!isTwoColumnProfile(profile))
        return {};
    return gaussFilterBands(profile, cutoff, {shortCutoff}).first();
}

} // namespace Algos
