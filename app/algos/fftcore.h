#pragma once

// The transforms of fft.cpp on a plain array of n complex values (real and imaginary part
// interleaved), for callers that keep their spectrum outside a QVector. n must be a power of two
// (nothing happens otherwise).

namespace Algos
{

// Forward transform in place, as fft.
void fftInPlace(double* data, int n);
// Inverse transform in place, scaled by 1/n, as ifft.
void ifftInPlace(double* data, int n);

} // namespace Algos
