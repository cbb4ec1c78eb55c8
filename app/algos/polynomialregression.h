#pragma once

#include <QPointF>
#include <QVector>
#include <utility>

// Polynomial least-squares fit of any order by the normal equations.
class PolynomialRegression
{
public:
    virtual ~PolynomialRegression() = default;

    // Fits a polynomial of the given order; coeffs get order + 1 entries in ascending powers.
    // Returns false (coeffs untouched) for empty x; throws std::runtime_error
    // "The size of x & y arrays are different" when the lengths differ. Singular systems
    // (all x equal, too few points) give infinite or NaN coefficients.
    bool fit(const QVector<double>& x, const QVector<double>& y, const int& order, QVector<double>& coeffs);
    // The same over a range of points [first, last); false for an empty range.
    bool fit(const QPointF* first, const QPointF* last, const int& order, QVector<double>& coeffs);
    bool fit(const std::pair<double, double>* first, const std::pair<double, double>* last, const int& order,
             QVector<double>& coeffs);
};
