// Guards against trace sources that run their stages out of order, announce incomplete batches, or cannot be
// deleted mid-read.
#include "contourtrace.h"
#include "dataprovider.h"

#include <QSemaphore>
#include <QtTest>
#include <mutex>

namespace
{

// Thread-safe log shared by the test thread and the provider's task; each recorder appends to it,
// and tests compare the whole sequence.
class Events
{
public:
    void add(const QString& e)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_events << e;
    }
    QStringList list()
    {
        std::lock_guard<std::mutex> l(m_lock);
        // A copy of its own: a shared one would be let go on the test's thread while the task
        // appends to the list here.
        QStringList copy = m_events;
        copy.detach();
        return copy;
    }

private:
    std::mutex m_lock;
    QStringList m_events;
};

// Records when the whole-trace chain runs.
class RecordingStep : public IDataPostProcessor
{
public:
    explicit RecordingStep(Events& e) : IDataPostProcessor("Recording"), events(e) {}
    // Appends "postProcess" once per run of the trace's post-processor chain, so the log shows
    // where that chain runs among the provider's stages.
    void process(TraceData&) override { events.add("postProcess"); }
    Events& events;
};

// Records when the preparation hook runs and whether the trace's lock is held then.
class RecordingTrace : public ContourTrace
{
public:
    explicit RecordingTrace(Events& e) : events(e) {}
    void prepareData() override
    {
        // The expected rows in stagesInOrder list "prepareData locked", so these tests require the
        // hook to run with the trace's mutex held by the calling thread.
        events.add(mutex.isHeldByCurrentThread() ? "prepareData locked" : "prepareData");
    }
    Events& events;
};

class TestProvider : public DataProvider
{
public:
    // `points` is how many points obtainData appends; `fail` makes it emit dataReadError and
    // return false; `useBase` hands the whole read to DataProvider::obtainData.
    TestProvider(Events& e, int points, bool fail, bool useBase = false)
        : DataProvider("test"), events(e), points(points), fail(fail), useBase(useBase)
    {
    }
    // Stops and joins the task before `events`, `release` and `stop` go away, since the task may
    // still be using them.
    ~TestProvider() override { stopAndWait(); }

    QSemaphore release; // a blocking source waits for it
    bool blocking = false;

protected:
    void prepare() override { events.add("prepare"); }
    bool obtainData() override
    {
        events.add("obtainData");
        if (useBase)
            return DataProvider::obtainData();
        // Each point has three columns (i, 1, 2). A batch is announced after every fourth point:
        // with 10 points, i=3 emits (0,4) and i=7 emits (4,4), and points 8 and 9 are never
        // announced.
        for (int i = 0; i < points; ++i) {
            QVector<double> p{double(i), 1, 2};
            traceToFill()->appendPoint(p);
            if ((i + 1) % 4 == 0)
                emit dataBatchReady(i + 1 - 4, 4);
        }
        // Polls in 10 ms steps so either a release or requestStop ends the wait; without the stop
        // check, deleting the provider would never return.
        if (blocking)
            while (!stop && !release.tryAcquire(1, 10)) {
            }
        if (fail)
            emit dataReadError("broken");
        return !fail;
    }
    void requestStop() override { stop = true; }

private:
    Events& events;
    int points;
    bool fail;
    bool useBase;
    std::atomic<bool> stop{false};
};

// These functor connections have no context object, so the lambdas run on whichever thread emits,
// which is why Events locks.
void record(DataProvider& p, Events& e)
{
    QObject::connect(&p, &DataProvider::dataReadStarted, [&e] { e.add("started"); });
    QObject::connect(&p, &DataProvider::dataBatchReady,
                     [&e](int f, int c) { e.add(QString("batch %1 %2").arg(f).arg(c)); });
    QObject::connect(&p, &DataProvider::dataReadError, [&e](const QString& s) { e.add("error " + s); });
    QObject::connect(&p, &DataProvider::dataReadFinished, [&e] { e.add("finished"); });
}

} // namespace

class TstDataProvider : public QObject
{
    Q_OBJECT
private slots:
    void stagesInOrder_data();
    void stagesInOrder();
    void signalsAreQueuedToTheGuiThread();
    void deletingARunningSourceReturns();
    void deleteWhenFinishedWaitsForTheTask();
};

void TstDataProvider::stagesInOrder_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("useBase");
    QTest::addColumn<QStringList>("expected");
    // The head and tail hold in every row; only the stages between obtainData and the
    // post-processing differ.
    const QStringList head{"prepare", "started", "obtainData"};
    const QStringList tail{"postProcess", "prepareData locked", "finished"};
    QTest::newRow("ten points, batches of four")
        << 10 << false << false << head + QStringList{"batch 0 4", "batch 4 4"} + tail;
    QTest::newRow("fewer than a batch") << 3 << false << false << head + tail;
    QTest::newRow("failure still finishes")
        << 2 << true << false << head + QStringList{"error broken"} + tail;
    // With zero points the base implementation is expected to announce one empty batch starting at
    // 0.
    QTest::newRow("base obtainData") << 0 << false << true << head + QStringList{"batch 0 0"} + tail;
}

void TstDataProvider::stagesInOrder()
{
    QFETCH(int, points);
    QFETCH(bool, fail);
    QFETCH(bool, useBase);
    QFETCH(QStringList, expected);
    Events e;
    RecordingTrace t(e);
    t.addPostProcessor(new RecordingStep(e));
    TestProvider p(e, points, fail, useBase);
    record(p, e);
    // A provider that has not been started yet counts as finished.
    QVERIFY(p.isFinished());
    p.start(&t);
    QCOMPARE(p.trace(), &t);
    p.waitForFinished();
    QCOMPARE(e.list(), expected);
    // The points appended before a failure are post-processed too.
    QCOMPARE(t.getData()->at(0).size(), points);
    QVERIFY(!p.isLive());
}

void TstDataProvider::signalsAreQueuedToTheGuiThread()
{
    Events e;
    RecordingTrace t(e);
    TestProvider p(e, 8, false);
    QStringList seen;
    // With `this` as context, signals emitted on the task's thread are queued to this object's
    // thread; the batch handler checks that it runs there.
    connect(&p, &DataProvider::dataReadStarted, this, [&] { seen << "started"; });
    connect(&p, &DataProvider::dataBatchReady, this, [&](int f, int c) {
        QCOMPARE(QThread::currentThread(), thread());
        seen << QString("batch %1 %2").arg(f).arg(c);
    });
    connect(&p, &DataProvider::dataReadFinished, this, [&] { seen << "finished"; });
    p.start(&t);
    QTRY_COMPARE(seen, (QStringList{"started", "batch 0 4", "batch 4 4", "finished"}));
}

void TstDataProvider::deletingARunningSourceReturns()
{
    Events e;
    RecordingTrace t(e);
    t.addPostProcessor(new RecordingStep(e));
    auto* p = new TestProvider(e, 1, false);
    p->blocking = true;
    record(*p, e);
    p->start(&t);
    // Waits until the task is blocked inside obtainData, so the delete happens mid-read.
    QTRY_VERIFY(e.list().contains("obtainData"));
    delete p; // must return although the source never ends by itself
    // A source being deleted announces no end to anybody.
    QVERIFY(!e.list().contains("finished"));
    // Post-processing still runs on what was read, even though no end is announced.
    QVERIFY(e.list().contains("postProcess"));
}

void TstDataProvider::deleteWhenFinishedWaitsForTheTask()
{
    Events e;
    RecordingTrace t(e);
    // The QPointer becomes null once deleteWhenFinished actually deletes the provider.
    QPointer<TestProvider> p = new TestProvider(e, 1, false);
    p->blocking = true;
    p->start(&t);
    QTRY_VERIFY(e.list().contains("obtainData"));
    p->deleteWhenFinished();
    // Runs the event loop for 50 ms so that any early deletion would have happened by now.
    QTest::qWait(50);
    QVERIFY(p); // still running: not deleted
    // Ends the blocking wait; the task then finishes, and the deferred delete follows.
    p->release.release();
    QTRY_VERIFY(!p);
    QVERIFY(e.list().contains("prepareData locked"));
}

QTEST_GUILESS_MAIN(TstDataProvider)
#include "tst_dataprovider.moc"
