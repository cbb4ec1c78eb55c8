/*
 * Searches for the line on which the distances between successive crossings of the profile are
 * most equal. run starts from the least-squares line and alternates two pattern searches, one
 * tilting the line and one shifting it, each scored by crossingSpread. m_initialCrossingCount is
 * set by the first scoring that finds crossings, and later scorings that stray from it by three or
 * more are rejected. run resets that count, so each run begins fresh.
 */
#include "threadsearch.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <utility>

namespace
{
constexpr double noCrossing = 1e100;
constexpr double degToRad = 0.017453292519943295;
// Guards against an endless run of ever smaller improvements.
constexpr int maxSteps = 100000;
constexpr int maxRounds = 1000;
} // namespace

ThreadLineSearch::ThreadLineSearch(QVector<QPointF> points) : m_points(std::move(points)) {}

// Walks the points and compares each residual with the residual at the last crossing. A sign
// change counts as a crossing, and the straight distance from the previous crossing point is
// stored. For example, distances 4, 6, 4, 6 have mean 5 and give spread 1+1+1+1 = 4. A NaN line
// never changes sign, so it gets 1e100.
double ThreadLineSearch::crossingSpread()
{
    const int n = m_points.size();
    if (n < 2)
        return noCrossing;
    QVector<double> d;
    int ref = 0;
    const double refResidual0 = m_points[0].y() - m_line.evaluate(m_points[0].x());
    double refResidual = refResidual0;
    for (int i = 0; i + 1 < n; ++i) {
        const double r = m_points[i].y() - m_line.evaluate(m_points[i].x());
        if (r * refResidual < 0) {
            const double dx = m_points[i].x() - m_points[ref].x();
            const double dy = m_points[i].y() - m_points[ref].y();
            d << std::sqrt(dx * dx + dy * dy);
            ref = i;
            refResidual = r;
        }
    }
    if (d.isEmpty())
        return noCrossing;
    // The first distance runs from point 0, which is no crossing, so it is dropped.
    d.removeFirst(); // from the first point, which is no crossing
    if (m_initialCrossingCount == -1)
        m_initialCrossingCount = d.size();
    // An odd count loses its last distance, so grooves and ridges stay in pairs.
    if (d.size() % 2 == 1)
        d.removeLast();
    // A line that gains or loses three or more crossings against the first count is rejected, even
    // if its spread is smaller.
    if (std::abs(d.size() - m_initialCrossingCount) >= 3)
        return noCrossing;
    if (d.isEmpty())
        return 0;
    double sum = 0;
    for (double v : d)
        sum += v;
    const double mean = sum / d.size();
    double spread = 0;
    for (double v : d)
        spread += std::abs(mean - v);
    return spread;
}

void ThreadLineSearch::shiftLine(double dy)
{
    m_line.setCoeff(0, m_line.getCoeff(0) + dy);
}

void ThreadLineSearch::tiltLine(double degrees)
{
    if (m_points.isEmpty())
        return;
    // Negating the angle makes positive degrees turn the line clockwise.
    const double theta = -degrees * degToRad;
    const double xa = m_points.first().x();
    const double xb = m_points.last().x();
    const double ya = m_line.evaluate(xa);
    const double yb = m_line.evaluate(xb);
    const double mx = (xa + xb) / 2, my = (ya + yb) / 2;
    const double s = std::sin(theta), c = std::cos(theta);
    // This is the y of rotating the end about the segment's middle; the rotated x is not used, so
    // the ends keep xa and xb.
    const double na = (xa - mx) * s + (ya - my) * c + my;
    const double nb = (xb - mx) * s + (yb - my) * c + my;
    const double xs[2] = {xa, xb};
    const double ys[2] = {na, nb};
    // The new line is refitted through the two turned ends.
    m_line = Algos::RMS(xs, ys, 2);
}

template <typename Op> double ThreadLineSearch::patternSearch(Op op, double v)
{
    // The step starts at 10 and shrinks by 0.7 on each failure, so about 39 failures bring it
    // below 1e-5.
    double step = 10;
    for (int n = 0; step > 1e-5 && n < maxSteps; ++n) {
        const QVector<double> kept = m_line.coeffs;
        op(step);
        const double L = crossingSpread();
        // The line is probed one step each way, and the last op(step) brings it back to the
        // middle.
        op(-2 * step);
        const double M = crossingSpread();
        op(step);
        // A side is taken only when it beats the other side and also the best spread so far (v).
        // Equal sides shrink the step.
        if (M > L && v > L) {
            op(step);
            v = L;
            qDebug() << "Improved (positive step):" << L;
        } else if (L > M && v > M) {
            op(-step);
            v = M;
            qDebug() << "Improved (negative step):" << M;
        } else {
            // The coefficients are restored exactly, because the three tilt operations may not
            // return the line to where it was.
            m_line.coeffs = kept;
            step *= 0.7;
        }
    }
    return v;
}

const Algos::RMS& ThreadLineSearch::run()
{
    // Least squares over all points; with fewer than two distinct x the coefficients are NaN.
    m_line = Algos::RMS(m_points.constData(), m_points.constData() + m_points.size());
    m_initialCrossingCount = -1;
    double best = crossingSpread();
    auto tilt = [this](double d) { tiltLine(d); };
    auto shift = [this](double d) { shiftLine(d); };
    for (int round = 0; best < std::numeric_limits<double>::max() && round < maxRounds; ++round) {
        // The tilt result is not kept; the shift search rescores the tilted line itself.
        patternSearch(tilt, crossingSpread());
        const double w = patternSearch(shift, crossingSpread());
        // Rounds stop once a tilt-and-shift round no longer lowers the spread.
        if (!(best > w))
            break;
        best = w;
    }
    return m_line;
}
