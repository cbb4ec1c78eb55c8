#include "filters.h"

#include <algorithm>
#include <cmath>

namespace Algos {

namespace {

bool isTwoColumnProfile(const TraceData& profile)
{
    return profile.size() == 2 && profile[0].size() == profile[1].size() && !profile[0].isEmpty();
}

// Linear interpolation of (x, y) at the abscissas xs with one forward scan index (never moving
// back); abscissas before x[1] use the first segment, past the last x the last height.
QVector<double> interpolate(const QVector<double>& x, const QVector<double>& y, const double* xs, int count)
{
    QVector<double> out(count);
    const int n = x.size();
    int k = 1;
    for (int i = 0; i < count; ++i) {
        const double gx = xs[i];
        while (k < n && gx > x[k])
            ++k;
        if (k >= n)
            out[i] = y[n - 1];
        else
            out[i] = y[k - 1] + (gx - x[k - 1]) / (x[k] - x[k - 1]) * (y[k] - y[k - 1]);
    }
    return out;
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
    const int N = 1 << (int(std::floor(std::log(double(count)) / 0.6931471805599453)) + 1);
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
    constexpr double pi = 3.141592653589793;
    const int n = std::min(spectrum.size(), wavelengths.size());
    double lastWavelength = std::nan("");
    double lastT = 0;
    for (int i = 0; i < n; ++i) {
        const double lambda = wavelengths[i];
        if (lambda > kNoLongCutoff) {
            spectrum[i] = 0;
            continue;
        }
        // The two bins of one frequency share a wavelength: weigh it once.
        if (lambda != lastWavelength) {
            const double s = 0.4697 * shortCutoff / lambda;
            const double l = 0.4697 * cutoff / lambda;
            lastT = std::abs(std::exp(-pi * s * s) - std::exp(-pi * l * l));
            lastWavelength = lambda;
        }
        spectrum[i] = std::complex<double>(spectrum[i].real() * lastT, spectrum[i].imag() * lastT);
    }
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

TraceData gaussFilter(const TraceData& profile, double cutoff, double shortCutoff)
{
    const TraceData resampled = resampleToPowerOfTwo(profile);
    if (resampled.isEmpty())
        return {};
    const int N = resampled[0].size();
    QVector<std::complex<double>> spectrum(N);
    for (int i = 0; i < N; ++i)
        spectrum[i] = std::complex<double>(resampled[1][i], 0);
    fft(spectrum);

    // Bin k holds the frequency min(k, N − k) / (N·d) of the grid with step d, so both bins of
    // one frequency get the same wavelength; the constant term gets a very long one.
    const double x0 = profile[0].first();
    const double L = profile[0].last() - x0;
    const double d = N > 1 ? L / (N - 1) : 0;
    QVector<double> wavelengths(N);
    wavelengths[0] = 1 / 1e-9;
    for (int k = 1; k < N; ++k)
        wavelengths[k] = N * d / std::min(k, N - k);

    applyGaussTransmission(spectrum, wavelengths, cutoff, shortCutoff);
    ifft(spectrum);

    TraceData filtered(2);
    filtered[0].resize(N);
    filtered[1].resize(N);
    for (int j = 0; j < N; ++j) {
        filtered[0][j] = x0 + j * d;
        filtered[1][j] = spectrum[j].real();
    }
    const TraceData onInput = resampleAt(filtered, profile[0]);
    return trimEdges(onInput, cutoff == kNoLongCutoff ? shortCutoff : cutoff);
}

} // namespace Algos
