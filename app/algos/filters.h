#pragma once

#include "tracedata.h"

#include <QVector>
#include <complex>

namespace Algos
{

// The largest finite double: as a long cut-off it means "no long-wave limit" (plain smoothing).
constexpr double kNoLongCutoff = 1.7976931348623157e308;

// The short-wave cut-off λs (µm) that goes with a cut-off λc (µm): 800/300 for 80,
// 2.5 for 250, λc/300 otherwise.
double shortCutoffFor(double cutoff);

// Gaussian band filter of a profile (column 0 x, column 1 height, x increasing) between the
// short cut-off and the long cut-off (µm), through the frequency domain on an equally spaced
// power-of-two grid; the result lies on the input's abscissas with cutoff/2 trimmed from each
// end (shortCutoff/2 when cutoff is kNoLongCutoff). A profile whose x runs from right to left
// (its first x above its last) gives its rows in order's result in its own order. Empty when the
// input is not a two-column profile with equal, non-zero column lengths.
TraceData gaussFilter(const TraceData& profile, double cutoff, double shortCutoff);

// gaussFilter for several short cut-offs with one long cut-off, the i-th result for the i-th
// (the roughness and waviness profiles of a trace at once): two bands share the grid and its
// forward and back transforms, so a result equals gaussFilter's for its band to the rounding
// of the transform (within 1e-12 of the profile's heights).
QVector<TraceData> gaussFilterBands(const TraceData& profile, double cutoff,
                                    const QVector<double>& shortCutoffs);

// Replaces column 1 in place by the median of a sliding window of `window` samples (the upper
// middle value for even windows); column 0 is untouched. A window below 2 or above the point
// count, or a set without two equal columns, leaves the profile unchanged.
void medianFilter(int window, TraceData& profile);

// Linear resampling onto an equally spaced grid of the next power of two above the point
// count (a copy when the count already is one); empty for anything but two equal, non-empty
// columns.
TraceData resampleToPowerOfTwo(const TraceData& profile);

// Linear interpolation of the profile at the abscissas xs (in their order): column 0 is xs,
// column 1 the heights; abscissas past the last x take the last height. Empty for anything
// but two equal, non-empty columns.
TraceData resampleAt(const TraceData& profile, const QVector<double>& xs);

// Forward discrete Fourier transform in place (radix 2); the size must be a power of two
// (other sizes are left unchanged).
void fft(QVector<std::complex<double>>& data);
// Inverse transform in place, scaled by 1/N; same size rule as fft.
void ifft(QVector<std::complex<double>>& data);

// Multiplies every bin by the Gaussian band transmission
// |exp(−π(0.4697·λs/λ)²) − exp(−π(0.4697·λc/λ)²)| of its wavelength λ (x units);
// bins with an infinite wavelength become 0. Bins beyond the table are left as they are.
void applyGaussTransmission(QVector<std::complex<double>>& spectrum, const QVector<double>& wavelengths,
                            double cutoff, double shortCutoff);

// Drops the points closer than width/2 to either end (ends inclusive); the profile is returned
// unchanged when it is not longer than width. Works on every column.
TraceData trimEdges(const TraceData& profile, double width);

} // namespace Algos
