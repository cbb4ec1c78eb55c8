/*
 * Thin adapters over the generic circle-fit routines of circlefit.h, plus plane rotations and an
 * in-place offset. The pointer-range overloads of hyperCircleFit all end in the multi-range one,
 * and the array form passes an indexed reader.
 */
#include "geometry.h"

#include "circlefit.h"

#include <cmath>
#include <vector>

namespace Algos
{

void hyperCircleFit(const QVector<const QPointF*>& starts, const QVector<const QPointF*>& ends,
                    double* centre, double* radius)
{
    // The lambda reads a point's x and y for the range-based fit.
    hyperCircleFitOfRanges(
        starts, ends,
        [](const QPointF& p, double& x, double& y) {
            x = p.x();
            y = p.y();
        },
        centre, radius);
}

void hyperCircleFit(const QPointF* first, const QPointF* last, double* centre, double* radius)
{
    hyperCircleFit(QVector<const QPointF*>{first}, QVector<const QPointF*>{last}, centre, radius);
}

void hyperCircleFit(const QPointF* first1, const QPointF* last1, const QPointF* first2, const QPointF* last2,
                    double* centre, double* radius)
{
    hyperCircleFit(QVector<const QPointF*>{first1, first2}, QVector<const QPointF*>{last1, last2}, centre,
                   radius);
}

void hyperCircleFit(const double* x, const double* y, int n, double* centre, double* radius)
{
    // A negative n is taken as 0, so the fit sees no points.
    hyperCircleFitImpl(
        n > 0 ? n : 0,
        [&](long long i, double& px, double& py) {
            px = x[i];
            py = y[i];
        },
        centre, radius);
}

QPointF rotatePoint(float cx, float cy, float angle, QPointF p)
{
    // An exact zero skips the trigonometry, so p comes back bit for bit.
    if (angle == 0.0f)
        return p;
    const double a = angle;
    const double dx = p.x() - double(cx);
    const double dy = p.y() - double(cy);
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Example: p = (2, 1) rotated about (1, 1) by π/2 gives dx = 1, dy = 0, cos ≈ 0, sin = 1, so
    // the result is about (1, 2).
    return QPointF(dx * c - dy * s + double(cx), dx * s + dy * c + double(cy));
}

QVector<double> rotateVector(double x, double y, double angleDeg)
{
    // Degrees to radians; 90 gives φ = π/2, which turns (1, 0) into about (0, 1).
    const double phi = angleDeg * 3.141592653589793 / 180;
    return {std::cos(phi) * x - std::sin(phi) * y, std::cos(phi) * y + std::sin(phi) * x};
}

void addConstant(QVector<double>& values, double c)
{
    for (double& v : values)
        v += c;
}

} // namespace Algos
