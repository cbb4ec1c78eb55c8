/*
 * Fits LSQ's coefficients with PolynomialRegression and evaluates only the constant and linear
 * terms.
 */
#include "lsq.h"

#include "polynomialregression.h"

#include <limits>

namespace Algos
{

LSQ::LSQ(const QPointF* first, const QPointF* last)
{
    PolynomialRegression().fit(first, last, 2, coeffs);
}

LSQ::LSQ(const std::pair<double, double>* first, const std::pair<double, double>* last)
{
    PolynomialRegression().fit(first, last, 2, coeffs);
}

double LSQ::evaluate(double x) const
{
    // Fewer than two coefficients (no fit) yield NaN.
    if (coeffs.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    return coeffs[0] + coeffs[1] * x;
}

} // namespace Algos
