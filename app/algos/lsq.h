#pragma once

#include "coefffitter.h"

#include <QPointF>

namespace Algos
{

// Second-order polynomial fit (coefficients c0, c1, c2 in ascending powers);
// evaluates its constant and linear terms only, c0 + c1·x.
class LSQ : public CoeffFitter
{
public:
    LSQ() = default;
    // Takes a copy of given coefficients.
    explicit LSQ(const QVector<double>& coeffs) : CoeffFitter(coeffs) {}
    // Fits y = c0 + c1·x + c2·x² to the points [first, last); no fit for an empty range.
    LSQ(const QPointF* first, const QPointF* last);
    LSQ(const std::pair<double, double>* first, const std::pair<double, double>* last);

    double evaluate(double x) const override;
};

} // namespace Algos
