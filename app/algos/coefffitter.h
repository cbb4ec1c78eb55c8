#pragma once

#include <QVector>

namespace Algos
{

// Base of the fitted curves: holds the coefficient vector (empty when nothing was fitted).
// Fitters are values; they are never deleted through a base pointer.
class CoeffFitter
{
public:
    CoeffFitter() = default;
    // Takes a copy of the given coefficients.
    explicit CoeffFitter(const QVector<double>& coeffs) : coeffs(coeffs) {}

    // The fitted curve at abscissa x.
    virtual double evaluate(double x) const = 0;

    // Coefficient i (for a line: 0 the intercept, 1 the slope); NaN when i is out of range.
    double getCoeff(int i) const;
    // Replaces coefficient i; an index out of range is ignored.
    void setCoeff(int i, double value);
    // True when a fit (or a given coefficient vector) is held.
    bool isValid() const { return !coeffs.isEmpty(); }

    QVector<double> coeffs;

protected:
    ~CoeffFitter() = default;
};

} // namespace Algos
