/*
 * Fits the least-squares line by feeding each point, in the given order, to a LineSums accumulator
 * and taking its coefficients. The container constructors only find the arrays and use the shorter
 * of x and y as the point count.
 */
#include "rms.h"

#include "linesums.h"

#include <algorithm>
#include <limits>

namespace Algos
{

RMS::RMS(const QPointF* first, const QPointF* last)
{
    LineSums s;
    for (const QPointF* p = first; p != last; ++p)
        s.add(p->x(), p->y());
    coeffs = s.coefficients();
}

RMS::RMS(const std::pair<double, double>* first, const std::pair<double, double>* last)
{
    LineSums s;
    for (const auto* p = first; p != last; ++p)
        s.add(p->first, p->second);
    coeffs = s.coefficients();
}

RMS::RMS(const std::vector<double>& x, const std::vector<double>& y)
    : RMS(x.data(), y.data(), int(std::min(x.size(), y.size())))
{
}

RMS::RMS(const QVector<double>& x, const QVector<double>& y)
    : RMS(x.constData(), y.constData(), std::min(x.size(), y.size()))
{
}

RMS::RMS(const TraceData& data)
{
    // With fewer than two columns the coefficients stay as default-constructed.
    if (data.size() < 2)
        return;
    const int n = std::min(data[0].size(), data[1].size());
    *this = RMS(data[0].constData(), data[1].constData(), n);
}

RMS::RMS(const double* x, const double* y, int n)
{
    LineSums s;
    for (int i = 0; i < n; ++i)
        s.add(x[i], y[i]);
    coeffs = s.coefficients();
}

double RMS::evaluate(double x) const
{
    // Without both coefficients there is no line to evaluate.
    if (coeffs.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    return coeffs[0] + coeffs[1] * x;
}

} // namespace Algos
