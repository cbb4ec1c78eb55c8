/*
 * Fits a least-squares polynomial of a given order and returns its coefficients in ascending
 * powers. The three fit overloads differ only in how they read x and y, and all of them pass
 * element accessors to one solver. An empty input or a negative order returns false and leaves
 * coeffs untouched, while x and y of different sizes throw.
 */
#include "polynomialregression.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{

// Normal equations of the fit solved by row ordering, elimination and back substitution.
template <typename XAt, typename YAt> void solve(int count, XAt xAt, YAt yAt, int m, QVector<double>& coeffs)
{
    // S[j] holds the sum of x^j for j from 0 to 2m, and T[r] holds the sum of x^r·y.
    std::vector<double> S(2 * m + 1, 0.0);
    for (int j = 0; j <= 2 * m; ++j)
        for (int i = 0; i < count; ++i) {
            S[j] += std::pow(xAt(i), double(j));
        }
    std::vector<double> T(m + 1, 0.0);
    for (int r = 0; r <= m; ++r)
        for (int i = 0; i < count; ++i) {
            T[r] += std::pow(xAt(i), double(r)) * yAt(i);
        }

    // The augmented matrix has rows B[r][c] = S[r + c] with T[r] in the last column; for example,
    // points (0,1) and (1,3) at m = 1 give [[2,1,4],[1,1,3]].
    std::vector<std::vector<double>> B(m + 1, std::vector<double>(m + 2, 0.0));
    for (int r = 0; r <= m; ++r) {
        for (int c = 0; c <= m; ++c)
            B[r][c] = S[r + c];
        B[r][m + 1] = T[r];
    }
    for (int i = 0; i < m; ++i)
        for (int k = i + 1; k <= m; ++k)
            if (B[k][i] > B[i][i])
                std::swap(B[i], B[k]);
    // Each step zeroes column i below the diagonal; in the example, t = 0.5 turns the second row
    // into [0,0.5,1].
    for (int i = 0; i < m; ++i)
        for (int k = i + 1; k <= m; ++k) {
            const double t = B[k][i] / B[i][i];
            for (int c = 0; c <= m + 1; ++c)
                B[k][c] -= t * B[i][c];
        }
    std::vector<double> a(m + 1, 0.0);
    for (int i = m; i >= 0; --i) {
        a[i] = B[i][m + 1];
        // Entries left of the diagonal are zero after elimination, so only the already solved a[c]
        // with c > i contribute; in the example a1 = 2 and a0 = (4 − 2)/2 = 1, giving y = 1 + 2x.
        for (int c = 0; c <= m; ++c)
            if (c != i)
                a[i] -= B[i][c] * a[c];
        a[i] /= B[i][i];
    }
    coeffs.resize(m + 1);
    for (int i = 0; i <= m; ++i)
        coeffs[i] = a[i];
}

} // namespace

bool PolynomialRegression::fit(const QVector<double>& x, const QVector<double>& y, const int& order,
                               QVector<double>& coeffs)
{
    if (x.size() != y.size())
        throw std::runtime_error("The size of x & y arrays are different");
    if (x.isEmpty() || order < 0)
        return false;
    solve(
        x.size(), [&](int i) { return x[i]; }, [&](int i) { return y[i]; }, order, coeffs);
    return true;
}

bool PolynomialRegression::fit(const QPointF* first, const QPointF* last, const int& order,
                               QVector<double>& coeffs)
{
    if (first == last || order < 0)
        return false;
    solve(
        int(last - first), [&](int i) { return first[i].x(); }, [&](int i) { return first[i].y(); }, order,
        coeffs);
    return true;
}

bool PolynomialRegression::fit(const std::pair<double, double>* first, const std::pair<double, double>* last,
                               const int& order, QVector<double>& coeffs)
{
    if (first == last || order < 0)
        return false;
    solve(
        int(last - first), [&](int i) { return first[i].first; }, [&](int i) { return first[i].second; },
        order, coeffs);
    return true;
}
