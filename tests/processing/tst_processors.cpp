// Guards against wrong results or names of the per-point and whole-trace processors (calibration conversion,
// median, thread angle, roughness/waviness filters, zeroing).
#include "constants.h"
#include "contourconversionpointprocessor.h"
#include "datamedianfilterprocessor.h"
#include "filterroughnessprofileprocessor.h"
#include "filters.h"
#include "filterwaveprofileprocessor.h"
#include "profiletrace.h"
#include "settings.h"
#include "threadanglecompensationprocessor.h"
#include "wholetracechain.h"
#include "yzeronator.h"

#include <QtTest>

#include <cstring>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
// Builds a two-column trace whose x runs from 0 to length in steps of step. Its y sums a sine of
// amplitude 3 and period 60, a sine of amplitude 10 and period 2000, and a slope of 0.01 per unit,
// so a filter has a short and a long wave to separate. Length 6000 with step 1.0 gives 6001
// points.
TraceData wavyProfile(double length, double step)
{
    // Column 0 holds x and column 1 holds y, the layout every processor below is checked against.
    TraceData d(2);
    for (double x = 0; x <= length; x += step) {
        d[0].append(x);
        d[1].append(3.0 * std::sin(2 * M_PI * x / 60.0) + 10.0 * std::sin(2 * M_PI * x / 2000.0) + 0.01 * x);
    }
    return d;
}
} // namespace

class TestProcessors : public QObject
{
    Q_OBJECT
private slots:
    // Each row takes the name a processor builds from its constructor argument: 2.5 keeps its
    // fraction as "Angle 2.5", while 60 prints with none as "Angle 60".
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("median") << DataMedianFilterProcessor(5).name << "Median5";
        QTest::newRow("angle") << ThreadAngleCompensationProcessor(2.5).name << "Angle 2.5";
        QTest::newRow("angle whole") << ThreadAngleCompensationProcessor(60).name << "Angle 60";
        QTest::newRow("roughness") << FilterRoughnessProfileProcessor(800).name << "Filter 800";
        QTest::newRow("roughness 2500") << FilterRoughnessProfileProcessor(2500).name << "Filter 2500";
        QTest::newRow("waviness") << FilterWaveProfileProcessor(80).name << "Filter 80";
        QTest::newRow("zero") << YZeronator().name << "YZeronator";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(name, expected);
    }

    // The expected rows work out as follows. y is scaled by its ratio, gains 1 per 1000 of the
    // console value, and is then multiplied by the cosine of the rack angle. x is scaled, then
    // lowered by displacement times the console value and by the sine of the angle times that new
    // y. "defaults": y = 5 + 2 = 7. "rack 90": x = 10 − 1·5 = 5, y = 5·cos 90° ≈ 0. "all": y = 5·3
    // + 1 = 16, x = 20 − 0.01·1000 − 0.5·16 = 2.
    void contourConversion_data()
    {
        QTest::addColumn<double>("rack");
        QTest::addColumn<double>("xRatio");
        QTest::addColumn<double>("yRatio");
        QTest::addColumn<double>("displacement");
        QTest::addColumn<QVector<double>>("in");
        QTest::addColumn<QVector<double>>("out");
        QTest::newRow("defaults") << 0.0 << 1.0 << 1.0 << 0.0 << QVector<double>{10, 5, 2000}
                                  << QVector<double>{10, 7, 2000};
        QTest::newRow("rack 90") << 90.0 << 1.0 << 1.0 << 0.0 << QVector<double>{10, 5, 0}
                                 << QVector<double>{5, 5 * std::cos(M_PI / 2), 0};
        // Compression first, console correction with the raw console value, rotation last.
        QTest::newRow("all") << 30.0 << 2.0 << 3.0 << 0.01 << QVector<double>{10, 5, 1000}
                             << QVector<double>{20 - 10 - 0.5 * 16, 16 * std::cos(M_PI / 6), 1000};
    }
    void contourConversion()
    {
        QFETCH(double, rack);
        QFETCH(double, xRatio);
        QFETCH(double, yRatio);
        QFETCH(double, displacement);
        QFETCH(QVector<double>, in);
        QFETCH(QVector<double>, out);
        // Settings is one shared instance, so each row writes the four fields it needs, and the
        // end of the method puts back rack 0, ratios 1 and displacement 0 for the tests that
        // follow.
        Settings& s = Settings::instance();
        s.rack_prpendicular = rack;
        s.x_axis_compression_ratio = xRatio;
        s.y_axis_compression_ratio = yRatio;
        s.displacement_coefficient = displacement;
        ContourConversionPointProcessor p;
        p.process(in);
        QCOMPARE(in.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::fabs(in[i] - out[i]) < 1e-9, qPrintable(QString::number(i)));
        s.rack_prpendicular = 0;
        s.x_axis_compression_ratio = 1;
        s.y_axis_compression_ratio = 1;
        s.displacement_coefficient = 0;
    }

    // The same processor object is used twice, so the doubled x on the second call shows the ratio
    // is read on each process call, not when the processor is built.
    void contourConversionReadsSettingsAtEveryPoint()
    {
        Settings& s = Settings::instance();
        ContourConversionPointProcessor p;
        QVector<double> a{10, 5, 0};
        p.process(a);
        QCOMPARE(a[0], 10.0);
        s.x_axis_compression_ratio = 2;
        QVector<double> b{10, 5, 0};
        p.process(b);
        QCOMPARE(b[0], 20.0);
        // A point with fewer than three values comes back unchanged instead of being converted.
        QVector<double> tooShort{10, 5};
        p.process(tooShort);
        QCOMPARE(tooShort, QVector<double>({10, 5}));
        s.x_axis_compression_ratio = 1;
    }

    // The lowest y is subtracted from every y: {3, 5, 4} has minimum 3 and gives {0, 2, 1}; {-2,
    // 1, -5} has minimum −5 and gives {3, 6, 0}; an empty column stays empty.
    void yZeronator_data()
    {
        QTest::addColumn<QVector<double>>("y");
        QTest::addColumn<QVector<double>>("expected");
        QTest::newRow("example") << QVector<double>{3, 5, 4} << QVector<double>{0, 2, 1};
        QTest::newRow("negative") << QVector<double>{-2, 1, -5} << QVector<double>{3, 6, 0};
        QTest::newRow("empty") << QVector<double>{} << QVector<double>{};
    }
    void yZeronator()
    {
        QFETCH(QVector<double>, y);
        QFETCH(QVector<double>, expected);
        // x is a column of ones as long as y, checked afterwards to show that only column 1
        // changes.
        TraceData d{QVector<double>(y.size(), 1.0), y};
        YZeronator().process(d);
        QCOMPARE(d[1], expected);
        QCOMPARE(d[0], QVector<double>(y.size(), 1.0));
    }

    // A long set still shared with the point set is written anew on several threads: the same
    // heights as in place, and the point set it came from untouched.
    void yZeronatorOnALongSharedSet()
    {
        QVector<double> y;
        for (int i = 0; i < 200001; ++i)
            y << std::sin(i * 0.01) * 3 + (i == 5 ? std::nan("") : 0.0) + (i == 150000 ? -7.0 : 0.0);
        const TraceData points{QVector<double>(y.size(), 1.0), y};
        // Copying the TraceData leaves both copies sharing the y data under Qt's implicit sharing,
        // so the processor must write into a detached copy for points to stay as they were.
        TraceData shared = points;
        YZeronator().process(shared);
        QVector<double> inPlace = y;
        for (double& v : inPlace)
            v -= y[150000]; // the lowest height
        // memcmp compares bit patterns, which lets the NaN at index 5 match itself where == would
        // not.
        QVERIFY(std::memcmp(points[1].constData(), y.constData(), sizeof(double) * std::size_t(y.size())) ==
                0);
        QCOMPARE(shared[1].size(), y.size());
        QVERIFY(std::memcmp(shared[1].constData(), inPlace.constData(),
                            sizeof(double) * std::size_t(y.size())) == 0);
        // A second run on a column already detached checks that the in-place path writes the very
        // same bits as the shared one.
        TraceData own{QVector<double>(y.size(), 1.0), QVector<double>(y)};
        own[1].detach();
        YZeronator().process(own);
        QVERIFY(std::memcmp(own[1].constData(), inPlace.constData(),
                            sizeof(double) * std::size_t(y.size())) == 0);
    }

    // factor is what every x must be multiplied by for that angle; y must not change.
    void threadAngle_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("factor");
        QTest::newRow("60 halves") << 60.0 << 0.5;
        QTest::newRow("0 keeps") << 0.0 << 1.0;
    }
    void threadAngle()
    {
        QFETCH(double, angle);
        QFETCH(double, factor);
        TraceData d{{2, 4, 8}, {1, 2, 3}};
        ThreadAngleCompensationProcessor(angle).process(d);
        for (int i = 0; i < 3; ++i)
            QVERIFY(std::fabs(d[0][i] - (2 << i) * factor) < 1e-12);
        QCOMPARE(d[1], QVector<double>({1, 2, 3}));
    }

    // With window 3, the interior points take the median of themselves and their two neighbours:
    // index 1 takes {5, 1, 9} → 5, index 2 takes {1, 9, 2} → 2, and index 3 takes {9, 2, 7} → 7.
    // The expected end values 1 and 7 fix how the ends are treated, and x is left as it was.
    void median()
    {
        TraceData d{{0, 1, 2, 3, 4}, {5, 1, 9, 2, 7}};
        DataMedianFilterProcessor(3).process(d);
        QCOMPARE(d[1], QVector<double>({1, 5, 2, 7, 7}));
        QCOMPARE(d[0], QVector<double>({0, 1, 2, 3, 4}));
    }

    // shortCutoff is the second cut-off the processor must hand to Algos::gaussFilter. For
    // waviness it is twice the cut-off (800 → 1600, 250 → 500). For roughness it is no fixed
    // ratio, since 80 and 800 both give 2.6666666666666665.
    void gaussFilters_data()
    {
        QTest::addColumn<bool>("roughness");
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<double>("shortCutoff");
        QTest::newRow("R 800") << true << 800.0 << 2.6666666666666665;
        QTest::newRow("R 80") << true << 80.0 << 2.6666666666666665;
        QTest::newRow("R 250") << true << 250.0 << 2.5;
        QTest::newRow("R 2500") << true << 2500.0 << 8.333333333333334;
        QTest::newRow("W 800") << false << 800.0 << 1600.0;
        QTest::newRow("W 250") << false << 250.0 << 500.0;
    }
    void gaussFilters()
    {
        QFETCH(bool, roughness);
        QFETCH(double, cutoff);
        QFETCH(double, shortCutoff);
        const TraceData in = wavyProfile(6000, 1.0);
        TraceData d = in;
        // Held through the IDataPostProcessor base, so both kinds run through the same virtual
        // process call.
        std::unique_ptr<IDataPostProcessor> p;
        if (roughness)
            p.reset(new FilterRoughnessProfileProcessor(cutoff));
        else
            p.reset(new FilterWaveProfileProcessor(cutoff));
        p->process(d);
        // Exact equality with a direct gaussFilter call on the untouched input, so the processor
        // adds nothing beyond choosing the two cut-offs.
        QCOMPARE(d, Algos::gaussFilter(in, cutoff, shortCutoff));
        // Trimmed by λc/2 at both ends.
        QCOMPARE(d.size(), 2);
        // With step 1.0 the first kept x lies in [λc/2, λc/2 + 1): for λc 800 that is 400 up to
        // 401, and the last x mirrors it below 6000 − 400.
        QVERIFY(d[0].first() >= cutoff / 2 && d[0].first() < cutoff / 2 + 1.0);
        QVERIFY(d[0].last() <= 6000 - cutoff / 2 && d[0].last() > 6000 - cutoff / 2 - 1.0);
    }

    // On two empty columns, each processor must keep exactly two empty columns, neither dropping
    // them nor adding points.
    void filtersKeepShapeOfEmptySet()
    {
        TraceData d(2);
        FilterRoughnessProfileProcessor(800).process(d);
        QCOMPARE(d, TraceData(2));
        FilterWaveProfileProcessor(800).process(d);
        QCOMPARE(d, TraceData(2));
        DataMedianFilterProcessor(5).process(d);
        YZeronator().process(d);
        QCOMPARE(d, TraceData(2));
    }

    void chainOnATraceRunsInInsertionOrder()
    {
        // Zeroing after the roughness filter puts the lowest point at 0; before it, the
        // filter's output is centred on 0 with negative values.
        const TraceData in = wavyProfile(4000, 1.0);
        // Both traces are fed the same points, point by point, so only the order of their
        // processors differs.
        ProfileTrace after;
        ProfileTrace before;
        for (int i = 0; i < in[0].size(); ++i) {
            QVector<double> p{in[0][i], in[1][i]};
            after.appendPoint(p);
            QVector<double> q{in[0][i], in[1][i]};
            before.appendPoint(q);
        }
        after.addPostProcessor(new FilterRoughnessProfileProcessor(800));
        after.addPostProcessor(new YZeronator);
        before.addPostProcessor(new YZeronator);
        before.addPostProcessor(new FilterRoughnessProfileProcessor(800));
        after.postProcess();
        before.postProcess();
        // Exactly 0.0, since subtracting the minimum from itself is exact.
        QCOMPARE(*std::min_element(after.data[1].begin(), after.data[1].end()), 0.0);
        QVERIFY(*std::min_element(before.data[1].begin(), before.data[1].end()) < -1.0);
        // Names come back in the order the processors were added.
        QCOMPARE(after.postProcessorNames(), QStringList({"Filter 800", "YZeronator"}));
    }

    // A chain run apart from the trace (on a worker, over a shared copy of its points) gives
    // the working set the trace's own chain gives, and leaves the copied points as they were.
    void chainRunApartMatchesTheTrace_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("median");
        QTest::newRow("roughness") << 1 << false;
        QTest::newRow("waviness, median") << 2 << true;
        QTest::newRow("primary, median") << 0 << true;
    }
    void chainRunApartMatchesTheTrace()
    {
        QFETCH(int, mode);
        QFETCH(bool, median);
        const TraceData in = wavyProfile(4000, 1.0);
        ProfileTrace t;
        t.setType(AT_PROFILE);
        for (int i = 0; i < in[0].size(); ++i) {
            QVector<double> p{in[0][i], in[1][i]};
            t.appendPoint(p);
        }
        ProcessingControls controls;
        controls.median = median;
        controls.medianWindow = 5;
        controls.profileMode = mode;
        // One chain, built from the controls with cut-off 800, is both run apart on a copy and
        // installed on the trace, so any difference comes from how it is run.
        const QVector<ProcessingStep> chain = processingChain(AT_PROFILE, controls, 800);
        // points and apart share the trace's point data until a write detaches one of them; the
        // last check shows that running the chain apart left pointData equal to that copy.
        const TraceData points = t.pointData;
        TraceData apart = points;
        // Joined, not waited for: a QThread that has already finished answers wait() from a flag
        // under Qt's own mutex, an order ThreadSanitizer cannot see.
        std::thread worker([&] { runProcessingChain(chain, apart); });
        worker.join();
        installProcessingChain(&t, chain);
        t.reprocess();
        QCOMPARE(apart, t.data);
        QCOMPARE(t.pointData, points);
    }

    // A trace read from a file is built with the panel's cut-off and then given its own.
    void chainTakesTheTracesOwnCutoff_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<QStringList>("names");
        // The chain is built for cut-off 2500 and then set to the row's cut-off. Names run median,
        // angle, filter, zeroing, and the filter goes away in primary mode or when the cut-off is
        // 0.
        QTest::newRow("roughness") << 1 << 250.0
                                   << QStringList{"Median5", "Angle 30", "Filter 250", "YZeronator"};
        QTest::newRow("waviness") << 2 << 8000.0
                                  << QStringList{"Median5", "Angle 30", "Filter 8000", "YZeronator"};
        QTest::newRow("primary: no filter to set")
            << 0 << 250.0 << QStringList{"Median5", "Angle 30", "YZeronator"};
        QTest::newRow("no valid cut-off: no filter")
            << 1 << 0.0 << QStringList{"Median5", "Angle 30", "YZeronator"};
    }
    void chainTakesTheTracesOwnCutoff()
    {
        QFETCH(int, mode);
        QFETCH(double, cutoff);
        QFETCH(QStringList, names);
        ProcessingControls c;
        c.median = true;
        c.medianWindow = 5;
        c.threadAngle = true;
        c.threadAngleDeg = 30;
        c.profileMode = mode;
        ProfileTrace t;
        t.setType(AT_PROFILE);
        installProcessingChain(&t, processingChain(AT_PROFILE, c, 2500));
        // The installed chain reads back equal to the chain it was built from.
        QCOMPARE(installedChain(&t), processingChain(AT_PROFILE, c, 2500));
        setChainCutoff(&t, cutoff);
        QCOMPARE(t.postProcessorNames(), names);
        // After setChainCutoff the installed chain equals a chain built directly with the new
        // cut-off, so changing the cut-off is the same as building afresh.
        QCOMPARE(installedChain(&t), processingChain(AT_PROFILE, c, cutoff));
    }
};

QTEST_GUILESS_MAIN(TestProcessors)
#include "tst_processors.moc"
