#pragma once

#include <qcustomplot.h>

#include <limits>

// The numbers a least-squares line is fitted from, each taken about the points' own means (a
// stretch far from the origin loses no digits to its offset): the count, the means of x and y,
// Σ(x − x̄)² and Σ(x − x̄)(y − ȳ). Moments of pieces joined in order are the moments of the
// pieces together, so a long stretch is fitted from the kept moments of its pieces.
struct LineMoments {
    long double n = 0;
    long double meanX = 0, meanY = 0;
    long double sxx = 0, sxy = 0;

    // Adds the points whose moments `other` are (Chan's pairwise update).
    void join(const LineMoments& other);
    // The line c0 + c1·x; not finite when every x is the same (sxx is then exactly 0) or
    // there are no points.
    void line(double* c0, double* c1) const;
};

// The moments of the points [first, last) (none for an empty or reversed range). Points that
// all share their x give sxx exactly 0.
LineMoments lineMoments(const QCPCurveData* first, const QCPCurveData* last);

// What a deviation from a line needs of its points besides the line: whether every coordinate
// is a finite number, the lowest value, the keys' extent and the largest coordinate's size.
struct PointExtent {
    bool finite = true;
    double lowest = std::numeric_limits<double>::max();
    double minKey = std::numeric_limits<double>::infinity();
    double maxKey = -std::numeric_limits<double>::infinity();
    double magnitude = 0.0;

    void join(const PointExtent& other);
};
PointExtent pointExtent(const QCPCurveData* first, const QCPCurveData* last);
