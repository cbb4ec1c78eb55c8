// Guards against data races and torn reads when a task appends to a trace while the GUI thread reads it
// through views and post-processes it, and when a trace's parameters are computed on a worker while
// the GUI thread computes, changes and filters the same trace, and when a parent's values are
// computed while one of its repeats is still being recorded.
#include "constants.h"
#include "contourconversionpointprocessor.h"
#include "contourtrace.h"
#include "profiletrace.h"
#include "settings.h"
#include "threadanglecompensationprocessor.h"
#include "yzeronator.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using TraceOp = std::function<void(AbstractTrace&)>;
Q_DECLARE_METATYPE(TraceOp)

class TestTraceThreads : public QObject
{
    Q_OBJECT
private slots:
    void lockingOperationWaitsForView_data()
    {
        QTest::addColumn<TraceOp>("op");
        QTest::newRow("append") << TraceOp([](AbstractTrace& t) {
            QVector<double> p{1, 2};
            t.appendPoint(p);
        });
        QTest::newRow("clear") << TraceOp([](AbstractTrace& t) { t.clearPoints(); });
        QTest::newRow("post-process") << TraceOp([](AbstractTrace& t) { t.postProcess(); });
        QTest::newRow("reprocess") << TraceOp([](AbstractTrace& t) { t.reprocess(); });
        QTest::newRow("crop") << TraceOp([](AbstractTrace& t) { t.crop(0, 1); });
        QTest::newRow("chain") << TraceOp([](AbstractTrace& t) { t.addPostProcessor(new YZeronator); });
        QTest::newRow("raw view") << TraceOp([](AbstractTrace& t) { t.getRawData(); });
    }
    void lockingOperationWaitsForView()
    {
        QFETCH(TraceOp, op);
        ProfileTrace trace;
        QVector<double> p{0, 1};
        trace.appendPoint(p);
        std::atomic<bool> done{false};
        std::thread task;
        {
            TraceDataView view = trace.getData();
            task = std::thread([&] {
                op(trace);
                done = true;
            });
            // The other thread must still be waiting while the view lives.
            QThread::msleep(100);
            QVERIFY(!done);
        }
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        task.join();
    }

    void appendWhileReadingAndPostProcessing()
    {
        Settings::instance(); // built before the tasks use it
        constexpr int count = 10000;
        ContourTrace trace;
        trace.addSinglePointProcessor(new ContourConversionPointProcessor);
        trace.addPostProcessor(new ThreadAngleCompensationProcessor(0));
        trace.addPostProcessor(new YZeronator);

        std::atomic<bool> writing{true};
        // A plain thread stands in for the instrument's reader task (the trace's locking does not
        // depend on the thread pool, and this keeps the sanitizer run free of Qt-internal noise).
        std::thread writer([&] {
            for (int i = 0; i < count; ++i) {
                QVector<double> point{double(i), std::sin(i * 0.01), 1000.0};
                trace.appendPoint(point);
                if (i % 64 == 0) // points arrive in bursts, as from the instrument
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            writing = false;
        });

        int reads = 0;
        int lastSeen = 0;
        while (writing || reads == 0) {
            {
                TraceDataView view = trace.getData();
                const int n = (*view)[0].size();
                QVERIFY(n >= lastSeen);
                lastSeen = n;
                for (const QVector<double>& column : qAsConst(*view))
                    QCOMPARE(column.size(), n);
                // Under the view the raw and point-processed sets are whole rows too.
                const TraceData* raw = trace.getRawDataUnlocked();
                for (const QVector<double>& column : *raw)
                    QCOMPARE(column.size(), n);
                if (n > 0) {
                    QCOMPARE((*raw)[0][n - 1], double(n - 1));
                    QCOMPARE((*view)[0][n - 1], double(n - 1));
                }
            }
            if (++reads % 8 == 0)
                trace.postProcess();
            // Leave the writer room: the lock is not fair, and this is about overlap, not speed.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        writer.join();
        qDebug() << "reads while appending:" << reads;
        QVERIFY(reads > 0);

        trace.postProcess();
        {
            TraceDataView view = trace.getData();
            trace.prepareData(); // as a trace source does, under the view
        }
        QCOMPARE(trace.rawData[0].size(), count);
        QCOMPARE(trace.pointData[1][10], std::sin(0.1) + 1.0); // console/1000 added
        QCOMPARE(trace.data[2].size(), count);
    }

    void parametersComputedOnAWorkerMeanwhile()
    {
        Settings& s = Settings::instance();
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Wz")}, {2, QStringLiteral("Pq")}};
        s.enabled_params_count = 3;
        ProfileTrace trace;
        trace.setType(AT_PROFILE);
        for (int i = 0; i < 20000; ++i) {
            QVector<double> p{i * 0.5, std::sin(i * 0.01) + 0.2 * std::sin(i * 0.13)};
            trace.appendPoint(p);
        }
        trace.filter = 800;
        for (int round = 0; round < 3; ++round) {
            const std::shared_ptr<ProfileTrace::ParamJob> job = trace.startParams();
            std::thread worker([job] { ProfileTrace::runParams(*job); });
            // Meanwhile the GUI thread computes the same values, filters and changes the trace.
            const QMap<QString, ProfileParamValue> here = trace.params();
            trace.filteredProfile(250, ProfileTrace::Roughness);
            trace.medianFilterEnabled = true;
            worker.join();
            QCOMPARE(trace.finishParams(*job), false); // the median settings changed meanwhile
            trace.medianFilterEnabled = false;
            trace.clearFilterCache();
            QCOMPARE(here.size(), 3);
            QVERIFY(here.value(QStringLiteral("Ra")).state == ProfileParamValue::Computed);
        }
        s.enabledParams = {{0, QStringLiteral("Ra")}};
        s.enabled_params_count = 1;
    }

    // A repeat still being recorded on another thread counts in none of its parent's values,
    // computed here or on a worker, while its points grow; once recorded it counts.
    void repeatRecordedWhileItsParentsValuesAreComputed()
    {
        Settings& s = Settings::instance();
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Wa")}};
        s.enabled_params_count = 2;
        auto wave = [](int i, double phase) { return std::sin(i * 0.02 + phase) + 0.3 * std::sin(i * 0.3); };
        ProfileTrace parent, sibling, growing;
        parent.setType(AT_PROFILE);
        sibling.setType(AT_ADDITIONAL_TRACE);
        growing.setType(AT_ADDITIONAL_TRACE);
        for (int i = 0; i < 8000; ++i) {
            QVector<double> p{i * 1.0, wave(i, 0)}, q{i * 1.0, wave(i, 1)};
            parent.appendPoint(p);
            sibling.appendPoint(q);
        }
        parent.filter = 800;
        parent.addAdditionalTrace(&sibling);
        const QVector<double> finished = parent.params().value(QStringLiteral("Ra")).values;
        QCOMPARE(finished.size(), 2);

        growing.setGrowing(true); // marked before its recording starts, as the window does
        parent.addAdditionalTrace(&growing);
        std::atomic<bool> stop{false};
        std::thread recorder([&] {
            for (int i = 0; !stop || i < 6000; ++i) {
                QVector<double> p{i * 1.0, wave(i, 2)};
                growing.appendPoint(p);
            }
        });
        for (int round = 0; round < 10; ++round) {
            parent.clearFilterCache();
            QCOMPARE(parent.params().value(QStringLiteral("Ra")).values, finished);
            const std::shared_ptr<ProfileTrace::ParamJob> job = parent.startParams();
            std::thread worker([job] { ProfileTrace::runParams(*job); });
            const bool changed = round % 2 == 1;
            if (changed)
                parent.filter = 2500; // a cut-off change meanwhile
            worker.join();
            QCOMPARE(parent.finishParams(*job), !changed);
            parent.filter = 800;
            QCOMPARE(parent.params().value(QStringLiteral("Ra")).values, finished);
        }
        // A sibling removed while the recording goes on.
        parent.removeAdditionalTrace(sibling.id);
        QCOMPARE(parent.params().value(QStringLiteral("Ra")).values.size(), 1);
        stop = true;
        recorder.join();
        growing.setGrowing(false);
        QCOMPARE(parent.params().value(QStringLiteral("Ra")).values.size(), 2);
        s.enabledParams = {{0, QStringLiteral("Ra")}};
        s.enabled_params_count = 1;
    }
};

QTEST_GUILESS_MAIN(TestTraceThreads)
#include "tst_tracethreads.moc"
