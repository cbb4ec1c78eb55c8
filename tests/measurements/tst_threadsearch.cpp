// Guards the thread mean-line search: the crossing-spread objective (first distance dropped,
// pairs kept, lines crossing much more or less often than the first refused), the search's
// end on flat, single-point and real thread profiles (no hang, no wrong coefficients).
#include "threadsearch.h"

#include <QtTest>

#include <cmath>

namespace
{

Algos::RMS lineOf(double intercept, double slope)
{
    return Algos::RMS(QVector<double>{intercept, slope});
}

// Alternating points ±1 at x = 0, 1, …: a sign change at every point after the first.
QVector<QPointF> zigzag(int n)
{
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts << QPointF(i, i % 2 ? -1 : 1);
    return pts;
}

// A trapezoidal thread of pitch 1: groove bottom 0.4 wide at y = 0, flanks 0.15, ridge top
// 0.3 wide at y = 1, then tilted by `slope` and raised by `offset`. Grooves and ridges are
// equally wide at y = 1/3 (before tilt and raise), while the mean height is 0.45.
QVector<QPointF> threadProfilePoints(double slope, double offset)
{
    QVector<QPointF> pts;
    for (int i = 0; i <= 4000; ++i) {
        const double x = i * 0.0025 + 0.01;
        const double u = x - std::floor(x);
        double y;
        if (u < 0.4)
            y = 0;
        else if (u < 0.55)
            y = (u - 0.4) / 0.15;
        else if (u < 0.85)
            y = 1;
        else
            y = 1 - (u - 0.85) / 0.15;
        pts << QPointF(x, y + slope * x + offset);
    }
    return pts;
}

} // namespace

class TstThreadSearch : public QObject
{
    Q_OBJECT
private slots:
    void objectiveOnTenPoints()
    {
        ThreadLineSearch s(
            {{0, 1}, {1, 1}, {2, -1}, {3, -1}, {4, -1}, {5, 1}, {6, 1}, {7, -1}, {8, -1}, {9, 1}});
        s.setLine(lineOf(0, 0));
        QVERIFY(std::abs(s.crossingSpread() - (std::sqrt(13.0) - 2 * std::sqrt(2.0))) < 1e-12);
        QCOMPARE(s.initialCrossingCount(), 2);
    }

    void crossingCountTolerance_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("7 distances, 6 kept") << 10 << true;
        QTest::newRow("8 distances") << 11 << false;
        QTest::newRow("1 distance, 0 kept") << 4 << false;
        QTest::newRow("3 distances, 2 kept") << 6 << true;
    }
    void crossingCountTolerance()
    {
        QFETCH(int, points);
        QFETCH(bool, accepted);
        ThreadLineSearch s(zigzag(points));
        s.setLine(lineOf(0, 0));
        s.setInitialCrossingCount(4);
        QCOMPARE(s.crossingSpread() < 1e100, accepted);
    }

    void noCrossing()
    {
        ThreadLineSearch flat({{0, 1}, {1, 2}, {2, 3}});
        flat.setLine(lineOf(0, 0));
        QCOMPARE(flat.crossingSpread(), 1e100);
        QCOMPARE(flat.initialCrossingCount(), -1);
        ThreadLineSearch nan(zigzag(6));
        nan.setLine(lineOf(std::nan(""), 0));
        QCOMPARE(nan.crossingSpread(), 1e100);
        ThreadLineSearch one({{1, 1}});
        QCOMPARE(one.crossingSpread(), 1e100);
    }

    void tilt()
    {
        ThreadLineSearch s({{0, 0}, {4, 0}});
        s.setLine(lineOf(1, 0));
        s.tiltLine(45); // clockwise about (2, 1), the segment's ends keeping their x
        QVERIFY(std::abs(s.line().getCoeff(1) + std::sqrt(0.5)) < 1e-12);
        QVERIFY(std::abs(s.line().evaluate(2) - 1) < 1e-12);
        s.shiftLine(0.5);
        QVERIFY(std::abs(s.line().evaluate(2) - 1.5) < 1e-12);
    }

    void flatTraceKeepsItsLine()
    {
        ThreadLineSearch s(QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
        const Algos::RMS& line = s.run();
        QCOMPARE(line.coeffs.size(), 2);
        QCOMPARE(line.getCoeff(0), 0.0);
        QCOMPARE(line.getCoeff(1), 0.0);
    }

    void singlePointEndsWithoutALine()
    {
        ThreadLineSearch s({{1, 2}});
        const Algos::RMS& line = s.run();
        QVERIFY(!std::isfinite(line.getCoeff(0)) || !std::isfinite(line.getCoeff(1)));
    }

    void threadProfile_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("offset");
        QTest::newRow("level") << 0.0 << 0.0;
        QTest::newRow("tilted and raised") << 0.02 << 3.0;
    }
    // The least-squares line lies at the mean height 0.45; the mean line where grooves and
    // ridges are equally wide lies at 1/3.
    void threadProfile()
    {
        QFETCH(double, slope);
        QFETCH(double, offset);
        ThreadLineSearch s(threadProfilePoints(slope, offset));
        const Algos::RMS& line = s.run();
        QVERIFY2(std::abs(line.getCoeff(1) - slope) < 5e-3, qPrintable(QString::number(line.getCoeff(1))));
        const double mid = line.evaluate(5) - slope * 5 - offset;
        QVERIFY2(std::abs(mid - 1.0 / 3) < 0.02, qPrintable(QString::number(mid)));
    }
};

QTEST_GUILESS_MAIN(TstThreadSearch)
#include "tst_threadsearch.moc"
