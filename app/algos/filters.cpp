#include "filters.h"
#include "largebuffer.h"
#include "parallelfor.h"

#include <algorithm>
#include <cmath>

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

// The steps of resampleToPowerOfTwo, fft, applyGaussTransmission, ifft, resampleAt and trimEdges,
// fused so that a profile of a million points does not pass through a dozen full-size copies:
// every value is computed by the same expressions as in those functions.
TraceData gaussFilter(const TraceData& profile, double cutoff, double shortCutoff)
{
    if (!isTwoColumnProfile(profile))
        return {};
    const QVector<double>& x = profile[0];
    const QVector<double>& y = profile[1];
    const int count = x.size();
    const double x0 = x.first();
    const double L = x.last() - x0;

    // Heights on the equally spaced grid.
    const int N = gridSize(count);
    QVector<std::complex<double>> spectrum;
    spectrum.reserve(N);
    mapLargeBuffer(spectrum.data(), std::size_t(N) * sizeof(std::complex<double>));
    spectrum.resize(N);
    if (N == count) {
        for (int i = 0; i < N; ++i)
            spectrum[i] = std::complex<double>(y[i], 0);
    } else {
        const double step = L / (N - 1);
        interpolateScan(
            count, [&](int k) { return x[k]; }, [&](int k) { return y[k]; }, N,
            [&](int i) { return step * i + x0; },
            [&](int i, double v) { spectrum[i] = std::complex<double>(v, 0); });
    }
    fft(spectrum);

    // Bin k holds the frequency min(k, N − k) / (N·d) of the grid with step d, so both bins of
    // one frequency get the same wavelength N·d / min(k, N − k); the constant term gets 1e9.
    const double d = N > 1 ? L / (N - 1) : 0;
    const double dcWavelength = 1 / 1e-9;
    scaleBin(spectrum[0], dcWavelength, transmission(dcWavelength, cutoff, shortCutoff));
    std::complex<double>* bins = spectrum.data();
    parallelFor(N / 2, 1 << 14, [&](int begin, int end) {
        for (int k = begin + 1; k <= end; ++k) {
            const double lambda = N * d / k;
            const double t = transmission(lambda, cutoff, shortCutoff);
            scaleBin(bins[k], lambda, t);
            if (N - k != k)
                scaleBin(bins[N - k], lambda, t);
        }
    });
    ifft(spectrum);

    // Back onto the input's abscissas (filtered point j lies at x0 + j·d), keeping the points
    // at least width/2 from either end.
    const double width = cutoff == kNoLongCutoff ? shortCutoff : cutoff;
    const double xl = x.last();
    const double h = width / 2;
    const bool keepAll = width > xl - x0 || x0 + h >= xl - h;
    const auto kept = [&](double xi) { return keepAll || (x0 + h <= xi && xi <= xl - h); };
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
        keptCount += kept(x[i]) ? 1 : 0;
    TraceData result(2);
    result[0].reserve(keptCount);
    result[1].reserve(keptCount);
    interpolateScan(
        N, [&](int j) { return x0 + j * d; }, [&](int j) { return spectrum[j].real(); }, count,
        [&](int i) { return x[i]; },
        [&](int i, double v) {
            if (kept(x[i])) {
                result[0].append(x[i]);
                result[1].append(v);
            }
        });
    return result;
}

} // namespace Algos
