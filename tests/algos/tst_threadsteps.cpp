// Guards against wrong thread pitch steps (crossings, the 10 % rule) and a wrong moving average.
#include "threadsteps.h"

#include <QtTest>
#include <cmath>

namespace
{

TraceData cosineThread(double pitch)
{
    TraceData p(2);
    for (int i = 0; i <= 3000; ++i) {
        const double x = i * 0.01;
        p[0] << x;
        p[1] << std::cos(2 * 3.141592653589793 * x / pitch);
    }
    return p;
}

} // namespace

class TstThreadSteps : public QObject
{
    Q_OBJECT
private slots:
    void steps_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("kept");
        QTest::newRow("nominal") << 1.5 << 19;
        QTest::newRow("25 % off") << 1.2 << 0;
        QTest::newRow("within 10 %") << 1.4 << 19;
        QTest::newRow("step 1.2 times pitch") << 1.25 << 0;
    }
    void steps()
    {
        QFETCH(double, pitch);
        QFETCH(int, kept);
        const TraceData p = cosineThread(1.5);
        const Algos::RMS zero(QVector<double>{0, 0});
        double mean = 0;
        QVector<ThreadStep> steps;
        Algos::threadSteps(p, zero, pitch, mean, steps);
        QCOMPARE(steps.size(), kept);
        if (kept == 0) {
            QVERIFY(std::isnan(mean));
            return;
        }
        QVERIFY(std::abs(mean - 1.5) < 1e-9);
        QVERIFY(std::abs(steps.first().start.x() - 1.13) < 1e-9);
        for (int i = 0; i < steps.size(); ++i) {
            QVERIFY(std::abs(steps[i].length - 1.5) < 1e-9);
            QCOMPARE(steps[i].length, steps[i].end.x() - steps[i].start.x());
            if (i > 0)
                QCOMPARE(steps[i].start, steps[i - 1].end);
        }
    }

    void boundaryOfTheTenPercentRule()
    {
        // Crossings at 0.1, 1.2, 2.2 (steps 1.1 and 1.0) against pitch 1: 1.1 deviates by
        // exactly 0.1·pitch in floating point only if 1.2 − 0.1 − 1 equals 0.1; keep what the
        // strict test keeps.
        const TraceData p{{0, 0.1, 0.5, 1.2, 1.5, 2.2}, {-1, 1, -1, 1, -1, 1}};
        double mean = 0;
        QVector<ThreadStep> steps;
        Algos::threadSteps(p, Algos::RMS(QVector<double>{0, 0}), 1.0, mean, steps);
        const bool firstKept = !(std::abs((1.2 - 0.1) - 1.0) > 0.1 * 1.0);
        QCOMPARE(steps.size(), firstKept ? 2 : 1);
        QCOMPARE(steps.last().length, 2.2 - 1.2);
    }

    void startingAboveOrOnTheLine()
    {
        double mean = 0;
        QVector<ThreadStep> steps;
        const Algos::RMS zero(QVector<double>{0, 0});
        // Starts above: its first point is no crossing; the next rising crossings are at 2 and 4.
        Algos::threadSteps(TraceData{{0, 1, 2, 3, 4}, {1, -1, 1, -1, 1}}, zero, 2, mean, steps);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].start, QPointF(2, 1));
        // Starts on the line: the first point above afterwards is a crossing.
        Algos::threadSteps(TraceData{{0, 1, 2, 3}, {0, 1, -1, 1}}, zero, 2, mean, steps);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].start, QPointF(1, 1));
        // Nothing to measure.
        Algos::threadSteps(TraceData{}, zero, 2, mean, steps);
        QVERIFY(steps.isEmpty() && std::isnan(mean));
    }

    void movingAverage()
    {
        TraceData line(2);
        for (int i = 0; i <= 20; ++i) {
            line[0] << i * 0.5;
            line[1] << i * 0.5;
        }
        const TraceData r = Algos::subtractMovingAverage(line, 1, 1);
        QCOMPARE(r[0], line[0]);
        QCOMPARE(r[1][0], -0.25);
        QCOMPARE(r[1][1], 0.0);
        QCOMPARE(r[1][10], 0.25);
        QCOMPARE(r[1][20], 0.5);

        TraceData flat{line[0], QVector<double>(21, 3.7)};
        const TraceData flatResult = Algos::subtractMovingAverage(flat, 0.001, 5);
        for (double v : flatResult[1])
            QVERIFY(std::abs(v) < 1e-12);
        QVERIFY(Algos::subtractMovingAverage(TraceData{{1}}, 1, 1).isEmpty());
        // A window of width 0 has no average: NaN, not a read outside the data.
        const TraceData empty = Algos::subtractMovingAverage(line, 1, 0);
        for (double v : empty[1])
            QVERIFY(std::isnan(v));
    }
};

QTEST_GUILESS_MAIN(TstThreadSteps)
#include "tst_threadsteps.moc"
