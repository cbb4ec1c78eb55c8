// Guards against a wrong circle fit, rotation, and a nearest-distance sum that differs from the
// all-pairs minimum (or crashes on empty and NaN input).
#include "geometry.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <random>

namespace
{

const double pi = 3.141592653589793;

// Returns n points evenly spaced in angle from `from` to `to`, both ends included, on the circle
// of centre (cx, cy) and radius r. For example, from 0 to pi with n = 3 gives angles 0, pi/2 and
// pi. n must be at least 2, because the step divides by n - 1.
QVector<QPointF> arc(double cx, double cy, double r, double from, double to, int n)
{
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / (n - 1);
        pts << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

// Brute-force reference for the nearest-distance sum. Rows 0 and 1 hold x and y. For each point of
// b it takes the smallest Euclidean distance to any point of a and adds them up, in O(|a|·|b|). An
// empty b gives 0.
double allPairs(const TraceData& a, const TraceData& b)
{
    double sum = 0;
    for (int j = 0; j < b[0].size(); ++j) {
        // Starting at the largest double means an empty a, or a b point whose distances are all
        // NaN (a NaN `d < best` is false), adds exactly that maximum.
        double best = std::numeric_limits<double>::max();
        for (int i = 0; i < a[0].size(); ++i) {
            const double d = std::sqrt((a[0][i] - b[0][j]) * (a[0][i] - b[0][j]) +
                                       (a[1][i] - b[1][j]) * (a[1][i] - b[1][j]));
            if (d < best)
                best = d;
        }
        sum += best;
    }
    return sum;
}

} // namespace

class TstGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Rows take arcs of the circle centred at (3, -2) with radius 5. Three points are the fewest
    // that fix a circle, and the 0.3-radian short arc is the poorly conditioned case. The full
    // circle's 361 points repeat angle 0 at 2π.
    void circleFit_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("count");
        QTest::newRow("three points") << 0.0 << pi << 3;
        QTest::newRow("quarter arc") << 0.3 << 0.3 + pi / 2 << 50;
        QTest::newRow("short arc") << 1.0 << 1.3 << 200;
        QTest::newRow("full circle") << 0.0 << 2 * pi << 361;
    }
    void circleFit()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, count);
        const QVector<QPointF> pts = arc(3, -2, 5, from, to, count);
        double c[2], r;
        Algos::hyperCircleFit(pts.constData(), pts.constData() + pts.size(), c, &r);
        // The points lie exactly on the circle, so the fit must recover the centre and radius to
        // 1e-8.
        QVERIFY2(std::abs(c[0] - 3) < 1e-8 && std::abs(c[1] + 2) < 1e-8 && std::abs(r - 5) < 1e-8,
                 qPrintable(QString("%1 %2 %3").arg(c[0]).arg(c[1]).arg(r)));

        // Two ranges together give the fit of one range holding all their points.
        const int half = pts.size() / 2;
        // For 361 points the split is [0, 180) and [180, 361). QCOMPARE on doubles allows Qt's
        // fuzzy relative tolerance.
        double c2[2], r2;
        Algos::hyperCircleFit(pts.constData(), pts.constData() + half, pts.constData() + half,
                              pts.constData() + pts.size(), c2, &r2);
        QCOMPARE(c2[0], c[0]);
        QCOMPARE(c2[1], c[1]);
        QCOMPARE(r2, r);
    }

    void circleFitDegenerate()
    {
        double c[2], r;
        // With no points at all, the centre and radius come back as NaN.
        Algos::hyperCircleFit(QVector<const QPointF*>{}, QVector<const QPointF*>{}, c, &r);
        QVERIFY(std::isnan(c[0]) && std::isnan(c[1]) && std::isnan(r));
        const QVector<QPointF> line{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
        Algos::hyperCircleFit(line.constData(), line.constData() + line.size(), c, &r);
        // Collinear points have no finite circle. The test accepts an infinite radius, a radius
        // beyond 1e6, or a NaN centre.
        QVERIFY(!std::isfinite(r) || std::abs(r) > 1e6 || std::isnan(c[0]));
        // A reversed range holds no point.
        Algos::hyperCircleFit(line.constData() + 3, line.constData(), c, &r);
        QVERIFY(std::isnan(r));
    }

    void rotation()
    {
        const QPointF p(1.2345678901234, -9.87654321);
        const QPointF same = Algos::rotatePoint(3, 4, 0, p);
        QCOMPARE(same.x(), p.x());
        QCOMPARE(same.y(), p.y());
        // The angle is passed as a float, so the result is only checked to 1e-6. A quarter turn
        // about the origin takes (1, 0) to (0, 1).
        const QPointF q = Algos::rotatePoint(0, 0, float(pi / 2), QPointF(1, 0));
        QVERIFY(std::abs(q.x()) < 1e-6 && std::abs(q.y() - 1) < 1e-6);
        // A half turn about (1, 1) takes (2, 1), one unit to the right, to (0, 1), one unit to the
        // left.
        const QPointF around = Algos::rotatePoint(1, 1, float(pi), QPointF(2, 1));
        QVERIFY(std::abs(around.x()) < 1e-6 && std::abs(around.y() - 1) < 1e-6);
        // Here the angle is in degrees: 90 turns (1, 0) into (0, 1). It is checked to 1e-12.
        const QVector<double> v = Algos::rotateVector(1, 0, 90);
        QVERIFY(std::abs(v[0]) < 1e-12 && std::abs(v[1] - 1) < 1e-12);
    }

    void nearestDistancesMatchAllPairs_data()
    {
        QTest::addColumn<int>("na");
        QTest::addColumn<int>("nb");
        QTest::addColumn<double>("offset");
        QTest::newRow("close traces") << 500 << 400 << 0.1;
        QTest::newRow("far apart") << 300 << 300 << 1000.0;
        QTest::newRow("tiny a") << 1 << 50 << 2.0;
        QTest::newRow("duplicates") << 64 << 64 << 0.0;
    }
    void nearestDistancesMatchAllPairs()
    {
        QFETCH(int, na);
        QFETCH(int, nb);
        QFETCH(double, offset);
        // Seeding from the sizes makes each row's noise the same on every run.
        std::mt19937 gen(na * 31 + nb);
        std::uniform_real_distribution<double> noise(-1, 1);
        TraceData a(2), b(2);
        for (int i = 0; i < na; ++i) {
            // With offset 0, a repeats x = 0 … 7 at height 1, and b sits at x = 0.5 … 3.5. Every b
            // point is then 0.5 from two tied a points, and a holds many duplicates.
            const double x = offset == 0.0 ? (i % 8) : i * 0.7;
            a[0] << x;
            a[1] << (offset == 0.0 ? 1.0 : std::sin(x / 10) + 0.1 * noise(gen));
        }
        for (int i = 0; i < nb; ++i) {
            const double x = offset == 0.0 ? (i % 4) + 0.5 : i * 0.9 + 0.05;
            b[0] << x;
            b[1] << (offset == 0.0 ? 1.0 : std::sin(x / 10) + offset + 0.1 * noise(gen));
        }
        QCOMPARE(Algos::sumOfNearestDistances(a, b), allPairs(a, b));
        // Every point of a finds itself, so each nearest distance is 0.
        QCOMPARE(Algos::sumOfNearestDistances(a, a), 0.0);
    }

    void nearestDistancesEdgeCases()
    {
        // This is the largest finite double, the value one unmatched b point adds.
        const double big = 1.7976931348623157e308;
        const TraceData none{{}, {}};
        QCOMPARE(Algos::sumOfNearestDistances(none, TraceData{{1}, {2}}), big);
        // Two unmatched b points add the maximum twice, which overflows to infinity.
        QVERIFY(std::isinf(Algos::sumOfNearestDistances(none, TraceData{{1, 2}, {2, 3}})));
        QCOMPARE(Algos::sumOfNearestDistances(TraceData{{1}, {2}}, none), 0.0);
        // A TraceData with no rows at all must give 0 without indexing a row.
        QCOMPARE(Algos::sumOfNearestDistances(TraceData{}, TraceData{}), 0.0);
        const double nan = std::nan("");
        // A NaN point of a is never nearest; a NaN point of b finds no nearest point.
        const TraceData a{{0, nan, 10}, {0, 0, nan}};
        // Only a's point (0, 0) has a finite distance to (3, 4), which is 5. Its other two points
        // give NaN distances, and these never win.
        QCOMPARE(Algos::sumOfNearestDistances(a, TraceData{{3}, {4}}), 5.0);
        QCOMPARE(Algos::sumOfNearestDistances(a, TraceData{{nan}, {4}}), big);
    }

    void addConstant()
    {
        QVector<double> v{1, -2, 3};
        Algos::addConstant(v, 0.5);
        QCOMPARE(v, (QVector<double>{1.5, -1.5, 3.5}));
    }
};

QTEST_GUILESS_MAIN(TstGeometry)
#include "tst_geometry.moc"
