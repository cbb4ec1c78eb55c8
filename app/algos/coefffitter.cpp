/*
 * Bounds-checked access to the fitted coefficients: reads out of range give NaN, writes out of
 * range do nothing.
 */
#include "coefffitter.h"

#include <limits>

namespace Algos
{

double CoeffFitter::getCoeff(int i) const
{
    if (i < 0 || i >= coeffs.size())
        return std::numeric_limits<double>::quiet_NaN();
    return coeffs[i];
}

void CoeffFitter::setCoeff(int i, double value)
{
    if (i >= 0 && i < coeffs.size())
        coeffs[i] = value;
}

} // namespace Algos
