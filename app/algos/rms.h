#pragma once

#include "coefffitter.h"
#include "tracedata.h"

#include <QPointF>
#include <vector>

class QCPCurveData;

namespace Algos
{

// Least-squares straight line y = c0 + c1·x. Every constructor taking points fits at once,
// taking the points in the order given; with fewer than two distinct abscissas the
// coefficients come out infinite or NaN, as the plain formula gives them.
class RMS : public CoeffFitter
{
public:
    // No fit: isValid() is false.
    RMS() = default;
    // Takes a copy of given coefficients [c0, c1].
    explicit RMS(const QVector<double>& coeffs) : CoeffFitter(coeffs) {}
    // Plot curve points [first, last) (key as x, value as y), joined by [first2, last2) when
    // both ends are given and differ. Defined in the zn_algos_plot library.
    RMS(const QCPCurveData* first, const QCPCurveData* last, const QCPCurveData* first2 = nullptr,
        const QCPCurveData* last2 = nullptr);
    // Points [first, last).
    RMS(const QPointF* first, const QPointF* last);
    // (x, y) pairs [first, last).
    RMS(const std::pair<double, double>* first, const std::pair<double, double>* last);
    // x[i], y[i] for i below x.size(); y must be at least as long as x.
    RMS(const std::vector<double>& x, const std::vector<double>& y);
    RMS(const QVector<double>& x, const QVector<double>& y);
    // Column 0 as x and column 1 as y; a set with fewer than two columns gives no fit.
    explicit RMS(const TraceData& data);
    // n values of x and y read from two arrays.
    RMS(const double* x, const double* y, int n);

    // c0 + c1·x.
    double evaluate(double x) const override;
};

} // namespace Algos
