#pragma once

#include <rms.h>

#include <QPointF>
#include <QVector>

// The search for a screw thread's mean line: the straight line on which the distances between
// successive crossings of the profile are as equal as possible. Pure; the points are the
// trace curve's points in their stored order.
class ThreadLineSearch
{
public:
    explicit ThreadLineSearch(QVector<QPointF> points);

    // Starts from the least-squares line of all points and alternates tilt and shift pattern
    // searches while the spread keeps falling. Returns the final line (coefficients [c0, c1] of
    // y = c0 + c1·x; NaN for fewer than two distinct abscissas).
    const Algos::RMS& run();

    // The spread of the crossing distances for the current line: 1e100 when the line crosses
    // the profile too rarely, too often compared with the first evaluation that found a
    // crossing, or is not a number.
    double crossingSpread();
    // Adds dy to the intercept.
    void shiftLine(double dy);
    // Turns the line about the middle of its segment over the points' first and last x by
    // `degrees` (positive is clockwise); the segment's ends keep their x.
    void tiltLine(double degrees);

    const Algos::RMS& line() const { return m_line; }
    void setLine(const Algos::RMS& line) { m_line = line; }
    int initialCrossingCount() const { return m_initialCrossingCount; }
    void setInitialCrossingCount(int count) { m_initialCrossingCount = count; }

private:
    template <typename Op> double patternSearch(Op op, double v);

    QVector<QPointF> m_points;
    Algos::RMS m_line;
    int m_initialCrossingCount = -1;
};
