// Guards against faults in contour preparation: wrong equal-x spreading, tip-radius envelope (also when its
// points are shared out over threads), smoothing trim,
// the inverted "is_disabled" switches and probe offsets, a path written from right to left.
#include "contourtrace.h"
#include "filters.h"
#include "settings.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// A contour trace holding the given working columns, as a trace source leaves it before
// prepareData (no calibration change: radii 20, probe 22 mm, needle bias 0).
std::unique_ptr<ContourTrace> traceWith(const QVector<double>& x, const QVector<double>& y)
{
    auto t = std::make_unique<ContourTrace>();
    for (int i = 0; i < x.size(); ++i) {
        QVector<double> p{x[i], y[i], 0.0};
        t->appendPoint(p);
    }
    return t;
}

void setSwitches(bool smoothing, bool radiusElimination)
{
    Settings& s = Settings::instance();
    s.is_disabled_gauss_filter = smoothing;
    s.is_disabled_radius_elimination = radiusElimination;
}

// The envelope as defined, every point against every other one within ±r/2 of its x.
QVector<double> envelopeByDefinition(const QVector<double>& x, const QVector<double>& y, double r, bool down)
{
    QVector<double> out(x.size());
    for (int i = 0; i < x.size(); ++i) {
        double best = down ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
        for (int j = 0; j < x.size(); ++j) {
            if (x[j] < x[i] - r / 2 || x[j] > x[i] + r / 2)
                continue;
            const double dx = x[i] - x[j];
            const double s = std::sqrt(r * r - dx * dx);
            best = down ? std::min(best, y[j] - s) : std::max(best, y[j] + s);
        }
        out[i] = best;
    }
    return out;
}

// The envelope as the plain scan takes it along a path in any order: each point's window is the
// run of rows two forward indices give (the front leaves once below x − r/2, the back enters
// while at most x + r/2), and every row of the window is looked at; the last row wins a tie.
QVector<double> envelopeByWindowScan(const QVector<double>& x, const QVector<double>& y, double r, bool down)
{
    const int m = x.size();
    QVector<double> out(m, 0.0);
    r = std::fabs(r);
    int lo = 0, next = 0;
    for (int i = 0; i < m; ++i) {
        while (lo < next && x[lo] < x[i] - r / 2.0)
            ++lo;
        while (next < m && x[next] <= x[i] + r / 2.0)
            ++next;
        double best = down ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
        bool any = false;
        for (int j = lo; j < next; ++j) {
            const double dx = x[i] - x[j];
            const double s = std::sqrt(r * r - dx * dx);
            if (std::isnan(s))
                continue;
            const double v = down ? y[j] - s : y[j] + s;
            if (down ? v <= best : v >= best) {
                best = v;
                any = true;
            }
        }
        out[i] = any ? best : y[i];
    }
    return out;
}

QVector<double> range(double from, double to, double step)
{
    QVector<double> v;
    for (int i = 0; from + i * step <= to + 1e-9; ++i)
        v.append(from + i * step);
    return v;
}
} // namespace

class TestContourTrace : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { setSwitches(true, true); }

    void spread_data()
    {
        QTest::addColumn<QVector<double>>("in");
        QTest::addColumn<QVector<double>>("out");
        QTest::newRow("runs") << QVector<double>{0, 0, 0, 3, 3, 5} << QVector<double>{0, 1, 2, 3, 4, 5};
        QTest::newRow("last run kept") << QVector<double>{1, 1, 1} << QVector<double>{1, 1, 1};
        QTest::newRow("empty") << QVector<double>{} << QVector<double>{};
        QTest::newRow("distinct") << QVector<double>{1, 2, 4} << QVector<double>{1, 2, 4};
        QTest::newRow("towards smaller") << QVector<double>{4, 4, 2} << QVector<double>{4, 3, 2};
        QTest::newRow("trailing run") << QVector<double>{0, 2, 2} << QVector<double>{0, 2, 2};
    }
    void spread()
    {
        QFETCH(QVector<double>, in);
        QFETCH(QVector<double>, out);
        QCOMPARE(spreadEqualX(in), out);
    }

    void envelope_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<bool>("down");
        QTest::addColumn<double>("expected");
        QTest::newRow("down") << 20.0 << true << -20.0;
        QTest::newRow("up") << 20.0 << false << 20.0;
        QTest::newRow("zero radius") << 0.0 << true << 0.0;
    }
    void envelope()
    {
        // A straight line y = 0 every 5 µm: the circle at the same x dominates.
        QFETCH(double, r);
        QFETCH(bool, down);
        QFETCH(double, expected);
        const QVector<double> x = range(0, 200, 5);
        const QVector<double> out = tipCircleEnvelope(x, QVector<double>(x.size(), 0.0), r, down);
        QCOMPARE(out.size(), x.size());
        for (double v : out)
            QCOMPARE(v, expected);
    }

    void envelopeFollowsAStep()
    {
        // Pressing down over a step up of 10 at x = 10 (points every 1, r = 4, window ±2): points
        // within 2 before the step are pulled down by the low side, the others sit r below.
        const QVector<double> x = range(0, 20, 1);
        QVector<double> y(x.size());
        for (int i = 0; i < x.size(); ++i)
            y[i] = x[i] >= 10 ? 10.0 : 0.0;
        const QVector<double> out = tipCircleEnvelope(x, y, 4.0, true);
        QCOMPARE(out[5], -4.0);
        QCOMPARE(out[10], 0.0 - std::sqrt(16.0 - 1.0)); // neighbour x = 9 on the low side
        QCOMPARE(out[12], 6.0);
        // The window is ±r/2: x = 12 no longer sees the low side at x = 9.
        QCOMPARE(out[15], 6.0);
    }

    void envelopeWithDamagedRadius()
    {
        const QVector<double> x{0, 1, 2};
        const QVector<double> y{1, 2, 3};
        QCOMPARE(tipCircleEnvelope(x, y, -4.0, true), tipCircleEnvelope(x, y, 4.0, true));
        QCOMPARE(tipCircleEnvelope(x, y, std::nan(""), false), y);
    }

    // Paths whose windows hold many points (x stalling, a tiny step, clusters) give exactly the
    // envelope of the definition.
    void envelopeOfCrowdedPaths_data()
    {
        QTest::addColumn<QVector<double>>("x");
        QTest::addColumn<bool>("down");
        QVector<double> stalls, tiny, clusters;
        quint32 seed = 12345;
        const auto rnd = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        double at = 0.0;
        for (int i = 0; i < 600; ++i) {
            if (rnd() < 0.3)
                at += rnd() * 3.0;
            stalls << at;
            tiny << i * 1e-9;
            clusters << std::floor(i / 50) * 7.0 + rnd() * 0.01 * (i % 50);
        }
        std::sort(clusters.begin(), clusters.end());
        QTest::newRow("stalls, down") << stalls << true;
        QTest::newRow("stalls, up") << stalls << false;
        QTest::newRow("tiny step") << tiny << true;
        QTest::newRow("clusters, up") << clusters << false;
    }
    void envelopeOfCrowdedPaths()
    {
        QFETCH(QVector<double>, x);
        QFETCH(bool, down);
        QVector<double> y;
        for (int i = 0; i < x.size(); ++i)
            y << 5.0 * std::sin(i * 0.37) + 0.01 * (i % 7);
        const QVector<double> got = tipCircleEnvelope(x, y, 4.0, down);
        const QVector<double> want = envelopeByDefinition(x, y, 4.0, down);
        for (int i = 0; i < x.size(); ++i)
            QVERIFY2(got[i] == want[i],
                     qPrintable(QString("point %1: %2 instead of %3").arg(i).arg(got[i]).arg(want[i])));
    }

    // A path whose x is not in order (written from right to left, running back over itself,
    // shuffled, with a few damaged rows) gets exactly what the scan of each window gives, while its
    // windows may hold the whole path.
    void envelopeOfUnorderedPaths_data()
    {
        QTest::addColumn<QVector<double>>("x");
        QTest::addColumn<QVector<double>>("y");
        QTest::addColumn<double>("r");
        quint32 seed = 777;
        const auto rnd = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        const int n = 700;
        QVector<double> reversed, passes, shuffled, steps, wave(n), flat(n, 0.0), bumpy(n);
        for (int i = 0; i < n; ++i) {
            reversed << (n - i) * 0.37;
            passes << std::abs((i % 200) - 100) * 0.3 + (i / 200) * 0.05; // back and forth
            shuffled << i * 0.5;
            steps << std::floor((n - i) / 9) * 1.5; // runs of equal x, falling
            wave[i] = 5.0 * std::sin(i * 0.37) + 0.01 * (i % 7);
            bumpy[i] = std::floor(rnd() * 4) * 0.5; // many equal heights: ties
        }
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        QVector<double> damaged = reversed;
        QVector<double> damagedY = wave;
        damaged[10] = std::nan("");
        damagedY[20] = std::nan("");
        damagedY[30] = -std::numeric_limits<double>::infinity();
        damagedY[40] = std::numeric_limits<double>::infinity();
        QTest::newRow("right to left") << reversed << wave << 4.0;
        QTest::newRow("right to left, flat") << reversed << flat << 4.0;
        QTest::newRow("back and forth") << passes << wave << 4.0;
        QTest::newRow("back and forth, ties") << passes << bumpy << 2.0;
        QTest::newRow("shuffled") << shuffled << wave << 30.0;
        QTest::newRow("falling steps") << steps << bumpy << 3.0;
        QTest::newRow("damaged rows") << damaged << damagedY << 4.0;
        QTest::newRow("infinite radius") << reversed << wave << std::numeric_limits<double>::infinity();
    }
    void envelopeOfUnorderedPaths()
    {
        QFETCH(QVector<double>, x);
        QFETCH(QVector<double>, y);
        QFETCH(double, r);
        for (bool down : {true, false}) {
            const QVector<double> got = tipCircleEnvelope(x, y, r, down);
            const QVector<double> want = envelopeByWindowScan(x, y, r, down);
            QCOMPARE(got.size(), want.size());
            for (int i = 0; i < x.size(); ++i)
                QVERIFY2(std::memcmp(&got[i], &want[i], sizeof(double)) == 0 ||
                             (std::isnan(got[i]) && std::isnan(want[i])),
                         qPrintable(QString("%1, point %2: %3 instead of %4")
                                        .arg(down ? "down" : "up")
                                        .arg(i)
                                        .arg(got[i])
                                        .arg(want[i])));
        }
    }

    // A long trace (its points shared out over threads) gets each point's extremum exactly.
    void envelopeOfLongPath()
    {
        const int n = 60000;
        QVector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = i * 0.37 + (i % 5 == 0 ? 0.0 : 0.01 * (i % 3));
            y[i] = 20.0 * std::sin(i * 0.011) + 0.5 * std::sin(i * 0.7);
        }
        for (bool down : {true, false}) {
            const QVector<double> got = tipCircleEnvelope(x, y, 4.0, down);
            for (int i = 0; i < n; ++i) {
                double best =
                    down ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
                for (int j = std::max(0, i - 20); j < std::min(n, i + 21); ++j) {
                    if (x[j] < x[i] - 2.0 || x[j] > x[i] + 2.0)
                        continue;
                    const double dx = x[i] - x[j];
                    const double s = std::sqrt(16.0 - dx * dx);
                    best = down ? std::min(best, y[j] - s) : std::max(best, y[j] + s);
                }
                QVERIFY2(got[i] == best, qPrintable(QString("point %1").arg(i)));
            }
        }
    }

    // A trace whose x never moves (a stalled carriage) is prepared in O(n log n), not O(n²):
    // a million points take seconds at most instead of hours.
    void stalledTracePrepares()
    {
        const int n = 1000000;
        const QVector<double> x(n, 3.0);
        QVector<double> y(n);
        for (int i = 0; i < n; ++i)
            y[i] = (i * 37 % 101) * 0.1;
        const QVector<double> out = tipCircleEnvelope(x, y, 20.0, true);
        QCOMPARE(out.size(), n);
        QCOMPARE(out.first(), 0.0 - 20.0);
        QCOMPARE(out.last(), 0.0 - 20.0);
        // The whole preparation of a stalled trace, smoothing and elimination on.
        auto t = traceWith(QVector<double>(100000, 3.0), QVector<double>(100000, 1.0));
        t->reprocess();
        QCOMPARE(t->data[0].size(), t->data[1].size());
    }

    void switchesOffOnlySpreadAndNeedleBias()
    {
        setSwitches(false, false);
        auto t = traceWith({0, 0, 2, 4}, {1, 2, 3, 4});
        t->needlePressing = 0;
        t->needleBias = 0.5;
        t->reprocess();
        QCOMPARE(t->data[0], QVector<double>({500, 501, 502, 504}));
        QCOMPARE(t->data[1], QVector<double>({1, 2, 3, 4}));
        QCOMPARE(t->rawData[0], QVector<double>({0, 0, 2, 4})); // raw points untouched
    }

    void pressingDownAddsProbeHeight()
    {
        setSwitches(false, false);
        auto t = traceWith({0, 1}, {1, 2});
        t->needlePressing = 1;
        t->doubleSidedProbeHigh = 22.0;
        t->needleBias = 0.5;
        t->reprocess();
        QCOMPARE(t->data[0], QVector<double>({0, 1}));
        QCOMPARE(t->data[1], QVector<double>({22001, 22002}));
    }

    void radiusEliminationUsesRadiusOfPressingDirection_data()
    {
        QTest::addColumn<int>("pressing");
        QTest::addColumn<double>("expected");
        // Down: r = 20, y − 20 + 22000. Up: r = 8, y + 8 and the offset goes to x.
        QTest::newRow("down") << 1 << 21980.0;
        QTest::newRow("up") << 0 << 8.0;
    }
    void radiusEliminationUsesRadiusOfPressingDirection()
    {
        QFETCH(int, pressing);
        QFETCH(double, expected);
        setSwitches(false, true);
        auto t = traceWith(range(0, 200, 5), QVector<double>(41, 0.0));
        t->toolHeadRadiusDown = 20;
        t->toolHeadRadiusUp = 8;
        t->needlePressing = pressing;
        t->reprocess();
        for (double v : qAsConst(t->data[1]))
            QCOMPARE(v, expected);
    }

    void smoothingTrimsPathButNotConsole()
    {
        setSwitches(true, false);
        const QVector<double> x = range(0, 100, 1);
        auto t = traceWith(x, QVector<double>(x.size(), 3.0));
        t->measurementMode = 0;
        t->reprocess();
        QCOMPARE(t->data[2].size(), 101);
        QCOMPARE(t->data[0].size(), t->data[1].size());
        QCOMPARE(t->data[0].first(), 10.0);
        QCOMPARE(t->data[0].last(), 90.0);
        QCOMPARE(t->data[0].size(), 81);
        // The same as filtering the path directly, plus the probe offset.
        const TraceData expected =
            Algos::gaussFilter(TraceData{x, QVector<double>(x.size(), 3.0)}, Algos::kNoLongCutoff, 20.0);
        for (int i = 0; i < expected[1].size(); ++i)
            QCOMPARE(t->data[1][i], expected[1][i] + 22000.0);
    }

    void noSmoothingOutsideMeasurementModeZero()
    {
        setSwitches(true, false);
        const QVector<double> x = range(0, 100, 1);
        auto t = traceWith(x, QVector<double>(x.size(), 3.0));
        t->measurementMode = 2;
        t->reprocess();
        QCOMPARE(t->data[0], x);
    }

    void stepsDoNotAccumulateOverReprocess()
    {
        setSwitches(true, true);
        const QVector<double> x = range(0, 400, 1);
        QVector<double> y(x.size());
        for (int i = 0; i < x.size(); ++i)
            y[i] = std::sin(x[i] / 30.0) * 50.0;
        auto t = traceWith(x, y);
        t->reprocess();
        const TraceData first = t->data;
        t->reprocess();
        QCOMPARE(t->data, first);
        QVERIFY(t->data[0].size() < x.size());
    }

    void copiesCalibrationFromSettings()
    {
        Settings& s = Settings::instance();
        s.tool_head_radius_down = 11;
        s.tool_head_radius_up = 12;
        s.double_sided_probe_high = 13;
        s.needle_bias = 14;
        s.rack_prpendicular = 15;
        s.measurement_mode = 2;
        ContourTrace t; // the constructor takes the values in force
        QCOMPARE(t.toolHeadRadiusDown, 11.0);
        QCOMPARE(t.toolHeadRadiusUp, 12.0);
        QCOMPARE(t.doubleSidedProbeHigh, 13.0);
        QCOMPARE(t.needleBias, 14.0);
        QCOMPARE(t.rackPerpendicular, 15.0);
        QCOMPARE(t.measurementMode, 2);
        QCOMPARE(t.needlePressing, 1);
        s.double_sided_probe_high = 1;
        t.copyCalibrationFromSettings();
        QCOMPARE(t.doubleSidedProbeHigh, 1.0);
        s.tool_head_radius_down = 20;
        s.tool_head_radius_up = 20;
        s.double_sided_probe_high = 22;
        s.needle_bias = 0;
        s.rack_prpendicular = 0;
        s.measurement_mode = 0;
    }

    // A file written from right to left, with the default switches (smoothing and radius
    // elimination on): the same contour as its rows in order, row for row in its own order, for
    // both pressing directions; not the flat line of a filter that took x as rising.
    void rightToLeftPreparesAsRowsInOrder_data()
    {
        QTest::addColumn<int>("pressing");
        QTest::newRow("down") << 1;
        QTest::newRow("up") << 0;
    }
    void rightToLeftPreparesAsRowsInOrder()
    {
        QFETCH(int, pressing);
        const int n = 30000;
        QVector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = (i / 3) * 1.5; // runs of equal x, as a slow carriage gives
            y[i] = 400.0 * std::sin(i * 0.0007) + 30.0 * std::abs(std::sin(i * 0.01));
        }
        QVector<double> xBack = x, yBack = y;
        std::reverse(xBack.begin(), xBack.end());
        std::reverse(yBack.begin(), yBack.end());
        auto inOrder = traceWith(x, y);
        auto backwards = traceWith(xBack, yBack);
        for (ContourTrace* t : {inOrder.get(), backwards.get()}) {
            t->needlePressing = pressing;
            t->needleBias = 0.25;
            t->reprocess();
        }
        for (int c = 0; c < 2; ++c) {
            QVector<double> expected = inOrder->data[c];
            std::reverse(expected.begin(), expected.end());
            QCOMPARE(backwards->data[c].size(), expected.size());
            QVERIFY2(std::memcmp(backwards->data[c].constData(), expected.constData(),
                                 sizeof(double) * size_t(expected.size())) == 0,
                     qPrintable(QString("column %1").arg(c)));
        }
        const auto [low, high] = std::minmax_element(backwards->data[1].begin(), backwards->data[1].end());
        QVERIFY2(*high - *low > 700, qPrintable(QString::number(*high - *low)));
        QCOMPARE(backwards->rawData[0], xBack); // the file's rows stay as they were read
    }

    void tinyTracesPrepareWithoutCrash_data()
    {
        QTest::addColumn<QVector<double>>("x");
        QTest::newRow("empty") << QVector<double>{};
        QTest::newRow("one point") << QVector<double>{5};
        QTest::newRow("equal x") << QVector<double>{5, 5};
        QTest::newRow("three points") << QVector<double>{0, 1, 2};
    }
    void tinyTracesPrepareWithoutCrash()
    {
        QFETCH(QVector<double>, x);
        auto t = traceWith(x, QVector<double>(x.size(), 1.0));
        t->reprocess(); // smoothing and radius elimination on, as by default
        QCOMPARE(t->data.size(), 3);
        QCOMPARE(t->data[0].size(), t->data[1].size());
        QVERIFY(t->data[0].size() <= x.size());
        QCOMPARE(t->data[2].size(), x.size());
    }
};

QTEST_GUILESS_MAIN(TestContourTrace)
#include "tst_contourtrace.moc"
