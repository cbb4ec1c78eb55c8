// Guards the numbers behind the deviation band: tick steps, line and circle deviations (the
// residuals worked out point by point bit for bit the series' ones), the
// sliding median, the multi-selection series, the seating of a fixed-radius circle (which must
// end even when the circle fits between the points), the fixed-radius searches giving bit for bit
// the centres of the plain one-sum-at-a-time search, and the median window in each unit.
#include "deviationmath.h"
#include "ticksscale.h"

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Each point's t is its index, so the curve keeps the given order; key takes x and value takes y,
// which are the coordinates the deviation functions read.
QVector<QCPCurveData> points(const QVector<QPointF>& pts)
{
    QVector<QCPCurveData> data;
    for (int i = 0; i < pts.size(); ++i)
        data.append(QCPCurveData(i, pts[i].x(), pts[i].y()));
    return data;
}

// Places n points evenly in angle from from to to, both ends included; n must be at least 2,
// because with n = 1 the step is 0/0 and the angle becomes NaN.
QVector<QCPCurveData> arc(double cx, double cy, double r, double from, double to, int n)
{
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / (n - 1);
        pts << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points(pts);
}

const double pi = 3.141592653589793;

// The plain compass search and outside test, one sum and one root at a time: the faster
// searches must reach exactly these centres.
namespace plain
{

// The sum of |r − distance| over the points, added in their order with one hypot each; a faster
// search reaches the same centre bit for bit only if its sums round exactly like this one.
double errorSum(const QVector<QCPCurveData>& d, QPointF c, double r)
{
    double sum = 0.0;
    for (const QCPCurveData& p : d)
        sum += std::abs(r - std::hypot(p.key - c.x(), p.value - c.y()));
    return sum;
}

// Compass search: from the centre, try a step in +x, −x, +y and −y, move to the lowest sum if it
// beats the current one, or else halve the step. For radius 4 the step starts at 0.4 and the limit
// is 4e-5, so at most 14 halvings in a row end it (0.4 / 2^13 ≈ 4.9e-5, 0.4 / 2^14 ≈ 2.4e-5).
void fit(const QVector<QCPCurveData>& d, QPointF& centre, double radius)
{
    double current = errorSum(d, centre, radius);
    double step = 0.1 * radius;
    const double limit = 1e-5 * radius;
    // The guard counts moves as well as halvings, so a search that keeps moving still stops after
    // 5000 rounds.
    for (int guard = 0; step > limit && guard < 5000; ++guard) {
        const QPointF moves[4] = {QPointF(step, 0), QPointF(-step, 0), QPointF(0, step), QPointF(0, -step)};
        int best = -1;
        double bestSum = current;
        for (int k = 0; k < 4; ++k) {
            const double s = errorSum(d, centre + moves[k], radius);
            // Strictly lower only: on a tie the earlier direction, or staying put, wins, so the
            // result depends on the order of the moves.
            if (s < bestSum) {
                bestSum = s;
                best = k;
            }
        }
        if (best < 0) {
            step /= 2;
        } else {
            centre += moves[best];
            current = bestSum;
        }
    }
}

// True only when every point lies strictly beyond the radius, with distances in long double; an
// empty range gives true, and any negative radius gives true because every root is at least 0.
bool outside(const QVector<QCPCurveData>& d, QPointF centre, double radius)
{
    const long double r = radius;
    for (const QCPCurveData& p : d) {
        const long double dx = p.key - (long double)centre.x();
        const long double dy = p.value - (long double)centre.y();
        // Written as !(d > r) so that a NaN distance or a NaN radius counts as not outside.
        if (!(std::sqrt(dx * dx + dy * dy) > r))
            return false;
    }
    return true;
}

// Moves the centre only along y until the circle just touches the points; the counts of points
// above and below the starting centre fix, once, which way it tries to go.
void seat(const QVector<QCPCurveData>& d, QPointF& centre, double radius)
{
    int above = 0, below = 0;
    double ymin = d.first().value, ymax = d.first().value;
    for (const QCPCurveData& p : d) {
        (p.value > centre.y() ? above : below) += 1;
        ymin = std::min(ymin, p.value);
        ymax = std::max(ymax, p.value);
    }
    // A move that would leave the points' y extent widened by |radius| halves the step instead, so
    // a circle that slips between the points cannot move away for ever.
    const double floorY = ymin - std::abs(radius), ceilY = ymax + std::abs(radius);
    auto moveTo = [&](double y, double& step) {
        if (y < floorY || y > ceilY)
            step /= 2;
        else
            centre.setY(y);
    };
    // The step starts at a tenth of the radius and the loop ends at 1e-5 of it or after 2000
    // rounds; with radius 0.01 that is a step of 0.001 and a limit of 1e-7.
    double step = radius / 10;
    for (int guard = 0; step > 1e-5 * radius && guard < 2000; ++guard) {
        const double y = centre.y();
        const bool in = outside(d, QPointF(centre.x(), y), radius);
        const bool up = outside(d, QPointF(centre.x(), y + step), radius);
        const bool down = outside(d, QPointF(centre.x(), y - step), radius);
        // With more points below: go down while the lower spot is free, and back up while both
        // here and below enclose a point. With more points above: go up while free, and otherwise
        // back down. When the counts are equal no branch moves, so the centre stays and only the
        // step shrinks.
        if (above < below && down)
            moveTo(y - step, step);
        else if (!in && !down && above < below)
            moveTo(y + step, step);
        else if (above > below && up)
            moveTo(y + step, step);
        else if (in || up)
            step /= 2;
        else if (above > below)
            moveTo(y - step, step);
        else
            step /= 2;
    }
}

} // namespace plain

// The arc of the benchmark's contour: a circle with two ripples of 1e-4.
QVector<QCPCurveData> rippledArc(double cx, double cy, double r, int n)
{
    // Angles from 1.1π to 1.9π give the lower part of the circle, and each coordinate carries a
    // ripple of amplitude 1e-4.
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = pi * (1.1 + 0.8 * i / (n - 1));
        pts << QPointF(cx + r * std::cos(a) + 1e-4 * std::sin(37 * a),
                       cy + r * std::sin(a) + 1e-4 * std::cos(53 * a));
    }
    return points(pts);
}

} // namespace

class TstDeviationMath : public QObject
{
    Q_OBJECT
private slots:
    // The decimals of a label follow the step: 0.002 gives three, 0.5 one, 1 none and 0.00005
    // five.
    void tickSteps_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("labels");
        // The ticks stay within the range: −0.002 ≥ −0.0021 and 0.014 ≤ 0.0152, which makes nine
        // ticks.
        QTest::newRow("span 0.0173") << -0.0021 << 0.0152 << 0.002
                                     << QStringList{"-0.002", "0.000", "0.002", "0.004", "0.006",
                                                    "0.008",  "0.010", "0.012", "0.014"};
        QTest::newRow("span 3") << 0.0 << 3.0 << 0.5
                                << QStringList{"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"};
        QTest::newRow("span 7") << -2.0 << 5.0 << 1.0
                                << QStringList{"-2", "-1", "0", "1", "2", "3", "4", "5"};
        QTest::newRow("span 0.0004") << 0.0001 << 0.0005 << 0.00005
                                     << QStringList{"0.00010", "0.00015", "0.00020", "0.00025", "0.00030",
                                                    "0.00035", "0.00040", "0.00045", "0.00050"};
        // A range with no width, or a NaN end, gives step 0 and no ticks.
        QTest::newRow("all equal") << 0.5 << 0.5 << 0.0 << QStringList{};
        QTest::newRow("NaN") << std::nan("") << 1.0 << 0.0 << QStringList{};
    }
    void tickSteps()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, step);
        QFETCH(QStringList, labels);
        const TickScale scale = tickScale(low, high);
        // max(1, step) turns the tolerance into an absolute 1e-12 for steps below 1.
        QVERIFY(std::abs(scale.step - step) <= 1e-12 * std::max(1.0, step));
        QStringList got;
        for (double t : scale.ticks)
            got << tickLabel(t, scale.step);
        QCOMPARE(got, labels);
        // However wide the span, no more than eleven ticks.
        QVERIFY(scale.ticks.size() <= 11);
    }

    void tickNearZeroIsZero()
    {
        // A value within rounding noise of zero prints as zero at the step's decimals, with no
        // minus sign.
        QCOMPARE(tickLabel(3e-11, 0.5), QString("0.0"));
        QCOMPARE(tickLabel(-3e-11, 0.002), QString("0.000"));
        QCOMPARE(tickLabel(1.25, 0.25), QString("1.25"));
        QCOMPARE(tickLabel(400.0, 100.0), QString("400"));
    }

    void lineDeviations_data()
    {
        QTest::addColumn<QVector<QPointF>>("pts");
        QTest::addColumn<QVector<double>>("ds");
        // The least-squares line through (0,0), (1,1), (2,0) is flat at y = 1/3, so the residuals
        // are −1/3, 2/3 and −1/3, and the spread is 1.
        QTest::newRow("three points")
            << QVector<QPointF>{{0, 0}, {1, 1}, {2, 0}} << QVector<double>{-1.0 / 3, 2.0 / 3, -1.0 / 3};
        QTest::newRow("on a line") << QVector<QPointF>{{0, 1}, {1, 3}, {2, 5}, {3, 7}}
                                   << QVector<double>{0, 0, 0, 0};
        // One or two points lie on their own line, so every residual is 0.
        QTest::newRow("two points") << QVector<QPointF>{{0, 1}, {4, -2}} << QVector<double>{0, 0};
        QTest::newRow("one point") << QVector<QPointF>{{2, 3}} << QVector<double>{0};
        // All keys are equal, so there is no line y(x), and the residuals are given as 0.
        QTest::newRow("vertical") << QVector<QPointF>{{2, 0}, {2, 1}, {2, 5}} << QVector<double>{0, 0, 0};
    }
    void lineDeviations()
    {
        QFETCH(QVector<QPointF>, pts);
        QFETCH(QVector<double>, ds);
        const QVector<QCPCurveData> data = points(pts);
        // The leading :: reaches the free function, which the slot of the same name would
        // otherwise hide.
        const DeviationSeries s = ::lineDeviations(data.constBegin(), data.constEnd());
        QCOMPARE(s.xs.size(), pts.size());
        QCOMPARE(s.ds.size(), ds.size());
        for (int i = 0; i < ds.size(); ++i) {
            QCOMPARE(s.xs[i], pts[i].x());
            QVERIFY2(std::abs(s.ds[i] - ds[i]) < 1e-12, qPrintable(QString::number(s.ds[i])));
        }
        double spread = -1;
        QVERIFY(deviationSpread(s.ds, &spread));
        // Only the three-point row has a known spread that is not zero: 2/3 − (−1/3) = 1.
        if (pts.size() == 3 && pts[1] == QPointF(1, 1))
            QCOMPARE(QString::number(spread, 'f', 6), QString("1.000000"));
    }

    // The residuals worked out point by point are the series' numbers bit for bit, with its
    // range; a stretch with a coordinate that is no number is left to the series.
    void lineResidualsAreTheSeries_data()
    {
        QTest::addColumn<QVector<QPointF>>("pts");
        QTest::addColumn<bool>("given");
        QVector<QPointF> rough, tilted, farOut;
        for (int i = 0; i < 5000; ++i) {
            const double x = 0.02 * i;
            rough << QPointF(x, 2 * std::sin(x / 7) + 0.005 * std::sin(x * 77) + 1e-4 * ((i * 7919) % 13));
            tilted << QPointF(x, 0.3 + 0.7 * x);
            // The offset of 1e6 tests precision far from the origin, and point 2500 is raised by
            // 1e-3.
            farOut << QPointF(1e6 + x, 1e6 - 0.5 * x + (i == 2500 ? 1e-3 : 0.0));
        }
        QTest::newRow("rough wave") << rough << true;
        QVector<QPointF> longRough;
        for (int i = 0; i < 300000; ++i) {
            const double x = 0.001 * i;
            // Point 211111 is lowered by 0.5, so a single point sets the low end of the range.
            longRough << QPointF(x, std::sin(x / 3) + 1e-3 * (i * 7919LL % 17) - (i == 211111 ? 0.5 : 0.0));
        }
        QTest::newRow("long, in pieces on several threads") << longRough << true;
        QTest::newRow("exact line: zeros") << tilted << true;
        QTest::newRow("far from the origin") << farOut << true;
        QTest::newRow("three points") << QVector<QPointF>{{0, 0}, {1, 1}, {2, 0}} << true;
        QTest::newRow("one point") << QVector<QPointF>{{2, 3}} << true;
        QTest::newRow("vertical") << QVector<QPointF>{{2, 0}, {2, 1}, {2, 5}} << true;
        QTest::newRow("equal lowest and highest") << QVector<QPointF>{{0, 0}, {1, 1}, {2, 0}, {3, 1}} << true;
        // A NaN or infinite coordinate, or an empty range, makes lineResiduals return false, and
        // the test then compares nothing more.
        QTest::newRow("NaN value") << QVector<QPointF>{{0, 0}, {1, std::nan("")}, {2, 0}} << false;
        QTest::newRow("infinite key")
            << QVector<QPointF>{{0, 0}, {std::numeric_limits<double>::infinity(), 1}, {2, 0}} << false;
        QTest::newRow("none") << QVector<QPointF>{} << false;
    }
    void lineResidualsAreTheSeries()
    {
        QFETCH(QVector<QPointF>, pts);
        QFETCH(bool, given);
        const QVector<QCPCurveData> data = points(pts);
        LineResiduals r;
        QCOMPARE(lineResiduals(data.constBegin(), data.constEnd(), &r), given);
        if (!given)
            return;
        const DeviationSeries s = ::lineDeviations(data.constBegin(), data.constEnd());
        QCOMPARE(r.count, s.ds.size());
        // The loop stops at the first mismatch, so a failure names one index.
        int differing = -1; // the first point whose key or residual differs
        for (int i = 0; i < r.count && differing < 0; ++i) {
            const double d = r.residual(i);
            // memcmp compares the bits, so even a difference in the last bit or in the sign of a
            // zero counts, which a QCOMPARE on doubles would let pass.
            if (r.key(i) != s.xs[i] || std::memcmp(&d, &s.ds[i], sizeof d) != 0)
                differing = i;
        }
        QCOMPARE(differing, -1);
        // minmax_element gives the first smallest and the last largest residual; only their values
        // are compared.
        const auto range = std::minmax_element(s.ds.begin(), s.ds.end());
        QVERIFY(std::memcmp(&r.low, &*range.first, sizeof r.low) == 0);
        QVERIFY(std::memcmp(&r.high, &*range.second, sizeof r.high) == 0);
        double spread = -1;
        QVERIFY(deviationSpread(s.ds, &spread));
        QCOMPARE(r.high - r.low, spread);
        QCOMPARE(r.lowest, lowestValue(data.constBegin(), data.constEnd()));
        const auto keys = std::minmax_element(s.xs.begin(), s.xs.end());
        QCOMPARE(r.minKey, *keys.first);
        QCOMPARE(r.maxKey, *keys.second);
    }

    void radialDeviationsSign()
    {
        // Deviation is the radius minus the distance: (3,0) gives 4 − 3 = 1, (0,5) gives 4 − 5 =
        // −1 and (−4,0) gives 0.
        const QVector<QCPCurveData> data = points({{3, 0}, {0, 5}, {-4, 0}});
        const DeviationSeries s = radialDeviations(data.constBegin(), data.constEnd(), QPointF(0, 0), 4);
        QCOMPARE(s.ds, (QVector<double>{1, -1, 0})); // inside is positive
        QCOMPARE(s.xs, (QVector<double>{3, 0, -4}));
    }

    // Points exactly on their circle or line: rounding noise is no deviation.
    void exactShapesGiveExactZeros()
    {
        // There are 157 points on an arc of radius 4.3, and every radial deviation must be exactly
        // 0.0, not noise of order 1e-16.
        const QVector<QCPCurveData> circle = arc(3.7, -2.1, 4.3, 0.1, 2.9, 157);
        const DeviationSeries r =
            radialDeviations(circle.constBegin(), circle.constEnd(), QPointF(3.7, -2.1), 4.3);
        for (double d : r.ds)
            QCOMPARE(d, 0.0);
        QVector<QPointF> pts;
        for (int i = 0; i < 50; ++i)
            pts << QPointF(0.1 * i, 0.3 + 0.7 * 0.1 * i);
        const QVector<QCPCurveData> line = points(pts);
        const DeviationSeries l = ::lineDeviations(line.constBegin(), line.constEnd());
        for (double d : l.ds)
            QCOMPARE(d, 0.0);
        // A real deviation of 1 µm on a 10 mm part stays.
        pts[20].ry() += 0.001;
        const QVector<QCPCurveData> bumped = points(pts);
        double spread = 0;
        QVERIFY(deviationSpread(::lineDeviations(bumped.constBegin(), bumped.constEnd()).ds, &spread));
        QVERIFY(spread > 0.0009);
    }

    void spreadOfDegenerateSeries()
    {
        double spread = 42;
        // On failure the out value keeps its 42.
        QVERIFY(!deviationSpread({}, &spread));
        QVERIFY(!deviationSpread({1.0, std::nan("")}, &spread));
        QCOMPARE(spread, 42.0);
        QVERIFY(deviationSpread({0.25, 0.25}, &spread));
        QCOMPARE(spread, 0.0);
        // all equal: a flat band on the base, no division by zero
        QCOMPARE(bandHeights({0.25, 0.25, 0.25}, -1.0, 2.0), (QVector<double>{-1.0, -1.0, -1.0}));
        QVERIFY(bandHeights({0.25, std::nan("")}, -1.0, 2.0).isEmpty());
        // A NaN deviation or an infinite height gives no heights at all.
        QVERIFY(bandHeights({0.25, 0.5}, -1.0, std::numeric_limits<double>::infinity()).isEmpty());
        QCOMPARE(bandHeights({0.0, 1.0, 0.5}, -1.0, 2.0), (QVector<double>{-1.0, 1.0, 0.0}));
    }

    void bandPlacement_data()
    {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("cursorY");
        QTest::addColumn<double>("baseY");
        QTest::addColumn<double>("height");
        // A cursor below the lowest point becomes the base, with height 2 − (−1) = 3; a cursor at
        // 5, above it, is mirrored about 2 to the same base of −1.
        QTest::newRow("cursor below") << 2.0 << -1.0 << -1.0 << 3.0;
        QTest::newRow("cursor above mirrors") << 2.0 << 5.0 << -1.0 << 3.0;
        QTest::newRow("cursor at lowest") << 2.0 << 2.0 << 2.0 << 0.0;
    }
    void bandPlacement()
    {
        QFETCH(double, lowest);
        QFETCH(double, cursorY);
        QFETCH(double, baseY);
        QFETCH(double, height);
        const BandBase b = bandBase(lowest, cursorY);
        QCOMPARE(b.baseY, baseY);
        QCOMPARE(b.height, height);
    }

    void lowestIncludesEveryPoint()
    {
        const QVector<QCPCurveData> data = points({{0, 3}, {1, 2}, {2, -1}});
        QCOMPARE(lowestValue(data.constBegin(), data.constEnd()), -1.0);
        // An empty range gives the largest double.
        QCOMPARE(lowestValue(data.constBegin(), data.constBegin()), std::numeric_limits<double>::max());
    }

    void medianFilter_data()
    {
        QTest::addColumn<QVector<double>>("xs");
        QTest::addColumn<QVector<double>>("ds");
        QTest::addColumn<double>("window");
        QTest::addColumn<QVector<double>>("out");
        // x 0 … 9 with window 4: pre-fill takes x 0, 1; the first output comes at x 5 with
        // the window x 0 … 4, the last input examined is x 7 (9 − 7 ≥ 2).
        QTest::newRow("window of 4 points")
            << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QVector<double>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}
            << 4.0 << QVector<double>{7, 6, 5};
        // A window of 4 values gives the third smallest (the upper middle one).
        QTest::newRow("even window upper middle")
            << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7} << QVector<double>{10, 40, 20, 30, 0, 0, 0, 0} << 3.0
            << QVector<double>{30, 30};
        // The half window is 0.125; the first output may come at index 2 (0.2 ≥ 0.125 from the
        // start), but 0.3 − 0.2 is under 0.125 from the end, so nothing comes out.
        QTest::newRow("too narrow") << QVector<double>{0, 0.1, 0.2, 0.3} << QVector<double>{1, 2, 3, 4}
                                    << 0.25 << QVector<double>{};
        QTest::newRow("empty") << QVector<double>{} << QVector<double>{} << 0.25 << QVector<double>{};
        // A NaN anywhere in the deviations gives no output at all.
        QTest::newRow("NaN deviation")
            << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
            << QVector<double>{5, 1, std::nan(""), 2, 3, 9, 0, 7, 8, 6} << 4.0 << QVector<double>{};
    }
    void medianFilter()
    {
        QFETCH(QVector<double>, xs);
        QFETCH(QVector<double>, ds);
        QFETCH(double, window);
        QFETCH(QVector<double>, out);
        QCOMPARE(medianFilterDeviations(xs, ds, window), out);
    }

    // The sliding median against a sort of each window, on a long random series.
    void medianFilterMatchesSorting()
    {
        QVector<double> xs, ds;
        // A fixed seed makes the series the same on every run.
        std::srand(7);
        for (int i = 0; i < 3000; ++i) {
            xs << i * 0.001;
            ds << double(std::rand() % 50) / 7.0;
        }
        const double w = 0.25;
        QVector<double> expected;
        // In this reference each window is [head, i); it is emitted when the span from head to i
        // exceeds w, and its median is element size/2 after sorting, the upper middle one.
        int head = 0;
        int c = 1;
        while (c < xs.size() && xs[c] - xs[0] < w / 2)
            ++c;
        // Outputs start at the first point half a window in from the start and stop half a window
        // before the end.
        for (int i = c; i < xs.size() && xs.last() - xs[i] >= w / 2; ++i) {
            if (xs[i] - xs[head] > w) {
                QVector<double> win = ds.mid(head, i - head);
                std::sort(win.begin(), win.end());
                expected << win[win.size() / 2];
                ++head;
            }
        }
        QCOMPARE(medianFilterDeviations(xs, ds, w), expected);
    }

    void filterWindows()
    {
        // Each setting's window is 1000 times the one before.
        QCOMPARE(filterWindow(0), 0.25);
        QCOMPARE(filterWindow(1), 250.0);
        QCOMPARE(filterWindow(2), 250000.0);
    }

    void segmentSeriesFillsGapsInOrder()
    {
        // Points at every unit of x; runs 5 … 7 then 0 … 2 (made right to left).
        QVector<QPointF> pts;
        for (int x = 0; x <= 9; ++x)
            pts << QPointF(x, 0);
        const QVector<QCPCurveData> data = points(pts);
        const QCPCurveData* d = data.constBegin();
        // Each run is a half-open range on its curve. The runs are given right to left, yet the
        // series comes out by x, with x 3 and 4, which lie in no run, filled in between them; each
        // deviation is 10 − hypot(x, 10).
        const QVector<CurveRun> runs{{d + 5, d + 8, &data}, {d + 0, d + 3, &data}};
        const DeviationSeries s = segmentRadialDeviations(runs, QPointF(0, 10), 10);
        QCOMPARE(s.xs, (QVector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
        for (int i = 0; i < s.xs.size(); ++i)
            QCOMPARE(s.ds[i], 10 - std::hypot(s.xs[i], 10.0));

        // Overlapping runs: shared points appear once.
        const DeviationSeries o =
            segmentRadialDeviations({{d + 1, d + 5, &data}, {d + 3, d + 7, &data}}, QPointF(0, 0), 1);
        // Runs [1,5) and [3,7) share 3 and 4, which appear only once.
        QCOMPARE(o.xs, (QVector<double>{1, 2, 3, 4, 5, 6}));
    }

    void segmentSeriesOnAnotherCurveAddsNoGap()
    {
        QVector<QPointF> a, b;
        for (int x = 0; x <= 9; ++x) {
            a << QPointF(x, 0);
            b << QPointF(x + 100, 0);
        }
        const QVector<QCPCurveData> da = points(a);
        const QVector<QCPCurveData> db = points(b);
        // The second run's indices are read from its own curve only.
        const DeviationSeries s = segmentRadialDeviations(
            {{da.constBegin(), da.constBegin() + 2, &da}, {db.constBegin() + 8, db.constEnd(), &db}},
            QPointF(0, 0), 1);
        // The runs lie on different curves, so nothing is filled between x 1 and x 108.
        QCOMPARE(s.xs, (QVector<double>{0, 1, 108, 109}));
    }

    void fixedRadiusOnOwnCircleKeepsIt()
    {
        // A start 0.3 and 0.2 off its own circle's centre must come back to within 1e-3 of (3,
        // −2).
        const QVector<QCPCurveData> data = arc(3, -2, 5, 0.2, 2.0, 60);
        QPointF centre(3.3, -1.8);
        fitCentreToRadius(data.constBegin(), data.constEnd(), centre, 5);
        seatCircle(data.constBegin(), data.constEnd(), centre, 5);
        QVERIFY2(std::abs(centre.x() - 3) < 1e-3 && std::abs(centre.y() + 2) < 1e-3,
                 qPrintable(QString("%1 %2").arg(centre.x()).arg(centre.y())));
    }

    void smallerRadiusRestsInHollow()
    {
        // A hollow: the lower half of a circle of radius 10 about (0, 10).
        const QVector<QCPCurveData> data = arc(0, 10, 10, 1.25 * pi, 1.75 * pi, 101);
        const double r = 6;
        QPointF centre(0, 10);
        fitCentreToRadius(data.constBegin(), data.constEnd(), centre, r);
        seatCircle(data.constBegin(), data.constEnd(), centre, r);
        QVERIFY(allPointsOutside(data.constBegin(), data.constEnd(), centre, r));
        // One more step down would enclose a point: it touches the hollow.
        QVERIFY(!allPointsOutside(data.constBegin(), data.constEnd(), centre - QPointF(0, 1e-3), r));
        QVERIFY(std::abs(centre.x()) < 1e-3);
    }

    // A circle much smaller than the point spacing slips between the points: the seating must
    // still end, with the centre inside the points' extent widened by the radius.
    void seatingIsBounded()
    {
        QVector<QPointF> pts;
        for (int i = 0; i < 5; ++i)
            pts << QPointF(i * 10.0, 0.0);
        pts << QPointF(20, 5) << QPointF(20.5, 5);
        const QVector<QCPCurveData> data = points(pts);
        // Five points at y 0 and two at y 5; the bounds are −0.01 and 5.01, with 1e-9 allowed for
        // rounding.
        QPointF centre(5, 3); // five points below the centre, two above: lowered
        seatCircle(data.constBegin(), data.constEnd(), centre, 0.01);
        QVERIFY(centre.y() >= 0 - 0.01 - 1e-9 && centre.y() <= 5 + 0.01 + 1e-9);
        // Seating moves only y, so x is exactly unchanged.
        QCOMPARE(centre.x(), 5.0);
    }

    // Long stretches (their sums run on several threads), short ones, radii below, at and above
    // the points' own, starts near and far: the centre is the plain search's, bit for bit.
    void fixedRadiusSearchMatchesPlainSearch_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QPointF>("start");
        // The arc's own radius is 4; the rows try radii below it, at it and above it, with starts
        // near and far from its centre (5, 6).
        QTest::newRow("10^5 points, radius below") << 100000 << 3.9 << QPointF(5.001, 6.002);
        QTest::newRow("10^5 points, own radius") << 100000 << 4.0 << QPointF(4.9, 6.3);
        QTest::newRow("3·10^4 points, radius above, far start") << 30000 << 4.5 << QPointF(7, 2);
        QTest::newRow("5000 points, small radius") << 5000 << 0.5 << QPointF(5, 6);
        QTest::newRow("61 points") << 61 << 3.0 << QPointF(5.2, 5.8);
    }
    void fixedRadiusSearchMatchesPlainSearch()
    {
        QFETCH(int, n);
        QFETCH(double, radius);
        QFETCH(QPointF, start);
        const QVector<QCPCurveData> data = rippledArc(5, 6, 4, n);
        QPointF expected = start;
        plain::fit(data, expected, radius);
        QPointF centre = start;
        fitCentreToRadius(data.constBegin(), data.constEnd(), centre, radius);
        // Exactly equal (QCOMPARE on doubles would allow a relative 1e-12).
        QVERIFY2(centre.x() == expected.x() && centre.y() == expected.y(),
                 qPrintable(QString("%1 %2 vs %3 %4")
                                .arg(centre.x(), 0, 'g', 17)
                                .arg(centre.y(), 0, 'g', 17)
                                .arg(expected.x(), 0, 'g', 17)
                                .arg(expected.y(), 0, 'g', 17)));
        // The error sums must be equal to the last bit, not only the centres.
        QVERIFY(radialErrorSum(data.constBegin(), data.constEnd(), centre, radius) ==
                plain::errorSum(data, expected, radius));
        // The seating ends where the plain one (every height tested anew) ends, and the outside
        // test answers as the plain root does, on and around the touching circle.
        QPointF seated = centre;
        seatCircle(data.constBegin(), data.constEnd(), seated, radius);
        QPointF plainSeated = expected;
        // The plain seat starts from the plain fit's centre, which the check above shows is the
        // same point.
        plain::seat(data, plainSeated, radius);
        QVERIFY(seated.x() == plainSeated.x() && seated.y() == plainSeated.y());
        // Offsets from 1e-12 to 1 probe the touching circle, where the outside test must round as
        // the long-double root does.
        for (double dy : {-1e-3, -1e-9, -1e-12, 0.0, 1e-12, 1e-9, 1e-3, 1.0}) {
            const QPointF c = seated + QPointF(0, dy);
            QCOMPARE(allPointsOutside(data.constBegin(), data.constEnd(), c, radius),
                     plain::outside(data, c, radius));
        }
    }

    // A point exactly at the radius is not outside; a hair beyond it is.
    void outsideAtTheRadius()
    {
        // (3,4) lies exactly 5 away, so radius 5 is not strictly inside it, while the largest
        // double below 5 is. A negative radius leaves every point outside, and a NaN radius none.
        const QVector<QCPCurveData> data = points({QPointF(3, 4), QPointF(-6, 8)});
        QVERIFY(!allPointsOutside(data.constBegin(), data.constEnd(), QPointF(0, 0), 5));
        QVERIFY(
            allPointsOutside(data.constBegin(), data.constEnd(), QPointF(0, 0), std::nextafter(5.0, 0.0)));
        QVERIFY(allPointsOutside(data.constBegin(), data.constEnd(), QPointF(0, 0), -1));
        QVERIFY(!allPointsOutside(data.constBegin(), data.constEnd(), QPointF(0, 0), std::nan("")));
    }
};

// No application object is made; the cases use plain data vectors only.
QTEST_APPLESS_MAIN(TstDeviationMath)
#include "tst_deviationmath.moc"
