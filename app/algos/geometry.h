#pragma once

#include "tracedata.h"

#include <QPointF>
#include <QVector>

#include <memory>

// Circle fit and plane geometry. Ranges of points are [first, last).
namespace Algos
{

// Hyper circle fit (Al-Sharadqah and Chernov) of the points of all ranges [starts[i], ends[i])
// taken as one set: centre[0] = x, centre[1] = y. No points give NaN; collinear points give
// infinite, NaN or very large values.
void hyperCircleFit(const QVector<const QPointF*>& starts, const QVector<const QPointF*>& ends,
                    double* centre, double* radius);
// One range.
void hyperCircleFit(const QPointF* first, const QPointF* last, double* centre, double* radius);
// Two ranges fitted together (two selected arcs).
void hyperCircleFit(const QPointF* first1, const QPointF* last1, const QPointF* first2, const QPointF* last2,
                    double* centre, double* radius);
// The fit over n values of x and y read from two arrays.
void hyperCircleFit(const double* x, const double* y, int n, double* centre, double* radius);

// Rotates p about (cx, cy) by angle radians, counter-clockwise for positive angles; an angle
// of exactly 0 returns p unchanged.
QPointF rotatePoint(float cx, float cy, float angle, QPointF p);
// Rotates the vector (x, y) by angleDeg degrees: (cos φ·x − sin φ·y, cos φ·y + sin φ·x).
QVector<double> rotateVector(double x, double y, double angleDeg);

// Sum over the points of b of the distance to the nearest point of a (column 0 x, column 1
// height); a point of b with no point of a contributes 1.7976931348623157e308; 0 when b is
// empty. Points with a NaN coordinate in a are never nearest.
double sumOfNearestDistances(const TraceData& a, const TraceData& b);

// The points of a set a (column 0 x, column 1 height) indexed once for repeated nearest-point
// sums against other sets; sumOfDistances(b) equals sumOfNearestDistances(a, b).
class NearestPoints
{
public:
    explicit NearestPoints(const TraceData& a);
    double sumOfDistances(const TraceData& b) const;

private:
    struct Tree;
    std::shared_ptr<const Tree> m_tree;
};

// Adds c to every element in place.
void addConstant(QVector<double>& values, double c);

} // namespace Algos
