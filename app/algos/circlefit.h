/*
 * Fits a circle to 2-D points by an algebraic moment method. hyperCircleFitImpl reads each point
 * twice through the caller's accessor, first for the mean and then for centred moments. It then
 * finds a root of a quartic by Newton steps and solves for the centre and radius.
 * hyperCircleFitOfRanges gathers pointers from several half-open ranges into one list and feeds
 * them through that accessor, so the ranges count as a single point set.
 */
#pragma once

#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Algos
{

// Hyper circle fit over n points read through at(i, x, y), in order. Shared by every overload.
template <typename PointAt> void hyperCircleFitImpl(long long n, PointAt at, double* centre, double* radius)
{
    const double N = double(n);
    double sx = 0, sy = 0;
    for (long long i = 0; i < n; ++i) {
        double x, y;
        at(i, x, y);
        sx += x;
        sy += y;
    }
    const double meanX = sx / N;
    const double meanY = sy / N;

    // Moments of the points taken about their mean, with Z the squared distance from it; each is
    // divided by N below, so they are averages.
    double Mxx = 0, Myy = 0, Mxy = 0, Mxz = 0, Myz = 0, Mzz = 0;
    for (long long i = 0; i < n; ++i) {
        double x, y;
        at(i, x, y);
        const double X = x - meanX;
        const double Y = y - meanY;
        const double Z = X * X + Y * Y;
        Mxy += X * Y;
        Mxx += X * X;
        Myy += Y * Y;
        Mxz += X * Z;
        Myz += Y * Z;
        Mzz += Z * Z;
    }
    Mxx /= N;
    Myy /= N;
    Mxy /= N;
    Mxz /= N;
    Myz /= N;
    Mzz /= N;

    const double Mz = Mxx + Myy;
    const double Cov_xy = Mxx * Myy - Mxy * Mxy;
    const double Var_z = Mzz - Mz * Mz;
    const double A2 = 4 * Cov_xy - 3 * Mz * Mz - Mzz;
    const double A1 = Var_z * Mz + 4 * Cov_xy * Mz - Mxz * Mxz - Myz * Myz;
    const double A0 = Mxz * (Mxz * Myy - Myz * Mxy) + Myz * (Myz * Mxx - Mxz * Mxy) - Var_z * Cov_xy;

    double t = 0;
    double F = A0;
    // Newton's method on F(t) = A0 + A1·t + A2·t² + 4t⁴ starting from t = 0, with D its
    // derivative. It stops after 99 steps, when t stops changing or turns non-finite, or when |F|
    // does not shrink, so t keeps the last improving value.
    for (int iter = 0; iter < 99; ++iter) {
        const double D = A1 + t * (2 * A2 + 16 * t * t);
        const double tNew = t - F / D;
        if (tNew == t || !std::isfinite(tNew))
            break;
        const double FNew = A0 + tNew * (A1 + tNew * (A2 + 4 * tNew * tNew));
        if (std::abs(FNew) >= std::abs(F))
            break;
        t = tNew;
        F = FNew;
    }

    const double det = t * t - t * Mz + Cov_xy;
    const double Xc = (Mxz * (Myy - t) - Myz * Mxy) / det / 2;
    const double Yc = (Myz * (Mxx - t) - Mxz * Mxy) / det / 2;
    centre[0] = meanX + Xc;
    centre[1] = meanY + Yc;
    *radius = std::sqrt(Xc * Xc + Yc * Yc + Mz - 2 * t);
}

// The fit over the points of all ranges [starts[i], ends[i]) taken as one set; xy(point, x, y)
// reads a point's coordinates.
template <typename Point, typename XY>
void hyperCircleFitOfRanges(const QVector<const Point*>& starts, const QVector<const Point*>& ends, XY xy,
                            double* centre, double* radius)
{
    std::vector<const Point*> points;
    const int ranges = std::min(starts.size(), ends.size());
    // Only the first min(starts, ends) pairs are used; a range whose end is not past its start
    // adds nothing.
    for (int r = 0; r < ranges; ++r)
        for (const Point* p = starts[r]; p < ends[r]; ++p)
            points.push_back(p);
    hyperCircleFitImpl((long long)points.size(),
                       [&](long long i, double& x, double& y) { xy(*points[i], x, y); }, centre, radius);
}

} // namespace Algos
