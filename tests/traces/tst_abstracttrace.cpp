// Guards against trace-container faults: points lost or mixed between the three column sets, chains run in
// the wrong order, bad crop ranges and lock misuse.
#include "abstracttrace.h"
#include "contourtrace.h"
#include "profiletrace.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Per-point step that records its call order and shifts x.
struct AddToX : IDataSinglePointProcessor {
    // log is optional; when given, each call appends tag so a test can see the order the steps ran
    // in.
    explicit AddToX(double d, QVector<int>* log = nullptr, int tag = 0) : d(d), log(log), tag(tag) {}
    // The point comes by reference, so the shift reaches the trace and, as the tests show, the
    // caller's vector too.
    void process(QVector<double>& p) override
    {
        p[0] += d;
        if (log)
            log->append(tag);
    }
    double d;
    QVector<int>* log;
    int tag;
};

// Whole-trace step that multiplies the heights and records its call order.
struct ScaleY : IDataPostProcessor {
    // log is used without a null check, so every ScaleY needs one.
    ScaleY(double f, QVector<int>* log, int tag)
        : IDataPostProcessor(QStringLiteral("Scale")), f(f), log(log), tag(tag)
    {
    }
    // Only column 1 of the whole set is multiplied.
    void process(TraceData& d) override
    {
        for (double& v : d[1])
            v *= f;
        log->append(tag);
    }
    double f;
    QVector<int>* log;
    int tag;
};

// Each destruction bumps the shared counter, showing when a trace deletes the steps it was given.
struct Deleted : IDataPostProcessor {
    explicit Deleted(int* counter) : IDataPostProcessor(QStringLiteral("D")), counter(counter) {}
    ~Deleted() override { ++*counter; }
    int* counter;
};

// The caller owns the returned trace; its points are (i, 10*i) for i from 0 to 9.
ProfileTrace* tenPoints()
{
    auto* t = new ProfileTrace;
    for (int i = 0; i < 10; ++i) {
        QVector<double> p{double(i), 10.0 * i};
        t->appendPoint(p);
    }
    return t;
}
} // namespace

class TestAbstractTrace : public QObject
{
    Q_OBJECT
private slots:
    // Ids count up from zero across both trace types, so this holds only if no trace was created
    // earlier in the run.
    void firstTraceHasIdZeroAndIdsAreConsecutive()
    {
        ContourTrace a;
        ProfileTrace b;
        QCOMPARE(a.id, 0);
        QCOMPARE(b.id, 1);
    }

    void newTraceIsEmpty()
    {
        ContourTrace c;
        // A contour has three columns and a profile two; every set has one vector per column from
        // the start.
        QCOMPARE(c.columnCount(), 3);
        QCOMPARE(c.rawData.size(), 3);
        QCOMPARE(c.pointData.size(), 3);
        QCOMPARE(c.needlePressing, 1);
        QCOMPARE(c.length(), 0.0);
        ProfileTrace p;
        QCOMPARE(p.columnCount(), 2);
        QVERIFY(p.getName().isEmpty());
        QVERIFY(p.getFilePath().isEmpty());
    }

    void appendFillsAllSetsAndPostProcessKeepsThem()
    {
        ContourTrace t;
        QVector<double> p{0, 5, 7};
        t.appendPoint(p);
        const TraceData expected{{0}, {5}, {7}};
        QCOMPARE(t.rawData, expected);
        QCOMPARE(t.pointData, expected);
        QCOMPARE(t.data, expected);
        // With no post-processors, postProcess leaves data equal to the point-processed set.
        t.postProcess();
        QCOMPARE(t.data, t.pointData);
    }

    void perPointChainChangesCallersPointAndKeepsRaw()
    {
        ProfileTrace t;
        QVector<int> order;
        t.addSinglePointProcessor(new AddToX(1, &order, 1));
        t.addSinglePointProcessor(new AddToX(10, &order, 2));
        QVector<double> p{5, 3};
        t.appendPoint(p);
        // Per-point steps run in the order added: 5 + 1 + 10 = 16, while the raw set keeps 5.
        QCOMPARE(p, QVector<double>({16, 3}));
        QCOMPARE(order, QVector<int>({1, 2}));
        QCOMPARE(t.rawData[0], QVector<double>{5});
        QCOMPARE(t.pointData[0], QVector<double>{16});
        QCOMPARE(t.data[0], QVector<double>{16});
    }

    // A batch appended at once fills the three sets as the same points appended one by one,
    // after points already there.
    void batchEqualsPointByPoint()
    {
        ProfileTrace one, batch;
        for (AbstractTrace* t : {static_cast<AbstractTrace*>(&one), static_cast<AbstractTrace*>(&batch)}) {
            // Both traces get the same step and first point, so the batch is appended after an
            // existing point.
            t->addSinglePointProcessor(new AddToX(0.5));
            QVector<double> first{-1, 9};
            t->appendPoint(first);
        }
        TraceData points{{0, 1, 2, 3}, {10, 11, 12, 13}};
        for (int j = 0; j < 4; ++j) {
            QVector<double> p{points[0][j], points[1][j]};
            one.appendPoint(p);
        }
        batch.appendPoints(points);
        QCOMPARE(batch.rawData, one.rawData);
        QCOMPARE(batch.pointData, one.pointData);
        QCOMPARE(batch.data, one.data);
        // The last batch x is 3 plus the 0.5 shift.
        QCOMPARE(batch.data[0].last(), 3.5);
        // A batch with fewer columns than the trace is dropped whole, so the count stays at 5 (one
        // first point plus four).
        batch.appendPoints(TraceData{{7}}); // fewer columns than the trace: dropped
        QCOMPARE(batch.rawData[0].size(), 5);
    }

    // Room made for a file's points keeps the points already there and lets the batches be
    // appended without moving any column (no regrowth, no copy); small and large (huge-page,
    // pre-mapped) columns alike.
    void reservePointsKeepsValuesAndColumnsInPlace_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("small") << 7;
        QTest::newRow("large") << 600000;
    }
    void reservePointsKeepsValuesAndColumnsInPlace()
    {
        QFETCH(int, count);
        ProfileTrace one, reserved;
        for (AbstractTrace* t : {static_cast<AbstractTrace*>(&one), static_cast<AbstractTrace*>(&reserved)}) {
            t->addSinglePointProcessor(new AddToX(0.5));
            QVector<double> first{-1, 9};
            t->appendPoint(first);
        }
        // Reserving 0 or a negative count afterwards must neither shrink the room nor change the
        // points.
        reserved.reservePoints(count);
        reserved.reservePoints(0);
        reserved.reservePoints(-5);
        QCOMPARE(reserved.rawData, one.rawData);
        QCOMPARE(reserved.data, one.data);
        std::vector<const double*> before;
        for (TraceData* set : {&reserved.rawData, &reserved.pointData, &reserved.data})
            for (const QVector<double>& column : *set) {
                // The room covers the reserved count plus the point already there, in every column
                // of all three sets.
                QVERIFY(column.capacity() >= count + 1);
                before.push_back(column.constData());
            }
        TraceData points(2);
        for (int j = 0; j < count; ++j) {
            points[0].append(j * 0.25);
            points[1].append(std::sin(j * 0.001));
        }
        // Batches of at most 500 points, e.g. a single batch of 7 for the small row, must fit the
        // reserved room without moving any column.
        for (int from = 0; from < count; from += 500) {
            const int k = std::min(500, count - from);
            reserved.appendPoints(TraceData{points[0].mid(from, k), points[1].mid(from, k)});
        }
        one.appendPoints(points);
        QCOMPARE(reserved.rawData, one.rawData);
        QCOMPARE(reserved.pointData, one.pointData);
        QCOMPARE(reserved.data, one.data);
        std::size_t i = 0;
        for (TraceData* set : {&reserved.rawData, &reserved.pointData, &reserved.data})
            for (const QVector<double>& column : *set)
                QCOMPARE(column.constData(), before[i++]);
    }

    void shortPointIsDroppedLongPointIsCut()
    {
        ContourTrace t;
        QVector<double> shortPoint{1, 2};
        t.appendPoint(shortPoint);
        // A point shorter than the column count is dropped, and a longer one is cut to the first
        // three values.
        QCOMPARE(t.rawData[0].size(), 0);
        QVector<double> longPoint{1, 2, 3, 4};
        t.appendPoint(longPoint);
        QCOMPARE(t.rawData, TraceData({{1}, {2}, {3}}));
    }

    void postProcessRunsChainInOrderFromPointSet()
    {
        std::unique_ptr<ProfileTrace> t(tenPoints());
        QVector<int> order;
        t->addPostProcessor(new ScaleY(2, &order, 1));
        t->addPostProcessor(new ScaleY(3, &order, 2));
        t->postProcess();
        t->postProcess(); // starts again from the point-processed set, no accumulation
        QCOMPARE(order, QVector<int>({1, 2, 1, 2}));
        // Point 4 has y = 40; one pass scales it by 2 then 3, giving 240, and the second pass does
        // not give 40*36.
        QCOMPARE(t->data[1][4], 40.0 * 6);
        QCOMPARE(t->pointData[1][4], 40.0);
        QCOMPARE(t->postProcessorNames(), QStringList({"Scale", "Scale"}));
    }

    void reprocessAppliesCurrentChainsToRawPoints()
    {
        std::unique_ptr<ProfileTrace> t(tenPoints());
        QVector<int> order;
        t->addSinglePointProcessor(new AddToX(100));
        t->addPostProcessor(new ScaleY(2, &order, 1));
        t->reprocess();
        // reprocess starts from raw x = 3, adds 100 and then doubles y: 30 becomes 60.
        QCOMPARE(t->pointData[0][3], 103.0);
        QCOMPARE(t->data[0][3], 103.0);
        QCOMPARE(t->data[1][3], 60.0);
        QCOMPARE(t->rawData[0][3], 3.0);
        QCOMPARE(t->length(), 9.0);
    }

    void clearingChainsDeletesProcessors()
    {
        int deleted = 0;
        {
            ProfileTrace t;
            t.addPostProcessor(new Deleted(&deleted));
            t.addPostProcessor(new Deleted(&deleted));
            // Clearing deletes both steps at once and empties the list.
            t.clearPostProcessors();
            QCOMPARE(deleted, 2);
            QVERIFY(t.postProcessors.isEmpty());
            t.addPostProcessor(new Deleted(&deleted));
        }
        QCOMPARE(deleted, 3); // the trace deletes its steps with itself
    }

    void crop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QVector<double>>("x");
        QTest::addColumn<bool>("reprocessed");
        const QVector<double> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        // The range is half-open: 2 to 5 keeps x = 2, 3, 4; reversed, past-end or negative ranges
        // leave all ten points and skip reprocessing.
        QTest::newRow("middle") << 2 << 5 << QVector<double>{2, 3, 4} << true;
        QTest::newRow("reversed") << 5 << 2 << all << false;
        QTest::newRow("past end") << 0 << 11 << all << false;
        QTest::newRow("negative start") << -1 << 5 << all << false;
        // An equal start and end is valid and empties the trace.
        QTest::newRow("empty range") << 3 << 3 << QVector<double>{} << true;
        QTest::newRow("whole") << 0 << 10 << all << true;
    }
    void crop()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QVector<double>, x);
        QFETCH(bool, reprocessed);
        std::unique_ptr<ProfileTrace> t(tenPoints());
        // The step is added after the points came in, so data shows the 0.5 shift only if crop
        // reprocesses.
        t->addSinglePointProcessor(new AddToX(0.5));
        t->crop(from, to);
        QCOMPARE(t->rawData[0], x);
        QCOMPARE(t->rawData[1].size(), x.size());
        QCOMPARE(t->data[0].size(), x.size());
        // A valid range is reprocessed through the chain added after the points came in.
        if (!x.isEmpty())
            QCOMPARE(t->data[0].first(), x.first() + (reprocessed ? 0.5 : 0.0));
    }

    void clearPointsKeepsColumns()
    {
        std::unique_ptr<ProfileTrace> t(tenPoints());
        t->clearPoints();
        // Clearing empties every column but keeps two columns in each set.
        QCOMPARE(t->rawData, TraceData(2));
        QCOMPARE(t->pointData, TraceData(2));
        QCOMPARE(t->data, TraceData(2));
    }

    void clearPointsWhileHoldingRawView()
    {
        // The profile window clears a trace while it holds the trace's raw view.
        std::unique_ptr<ProfileTrace> t(tenPoints());
        {
            // The view holds the trace's lock while clearPoints runs on the same thread;
            // clearPoints still returns, and the view then shows the emptied column.
            TraceDataView raw = t->getRawData();
            t->clearPoints();
            QCOMPARE((*raw)[0].size(), 0);
        }
        // try_lock succeeding proves the view released the lock when it died.
        QVERIFY(t->mutex.try_lock()); // the view released the lock
        t->mutex.unlock();
    }

    void viewHoldsLockUntilLastCopyDies()
    {
        // Every view, the reading ones of a const trace too, holds the same lock while any copy
        // of it lives, and shows the set it is of.
        std::unique_ptr<ProfileTrace> t(tenPoints());
        const AbstractTrace& reader = *t;
        // The four kinds of view: the two non-const ones are converted into ConstTraceDataView,
        // the two const ones come from the const getters.
        const std::vector<std::pair<const char*, std::function<ConstTraceDataView()>>> views{
            {"working", [&] { return ConstTraceDataView(t->getData()); }},
            {"raw", [&] { return ConstTraceDataView(t->getRawData()); }},
            {"const working", [&] { return reader.getData(); }},
            {"const raw", [&] { return reader.getRawData(); }},
        };
        for (const auto& [name, take] : views) {
            ConstTraceDataView copy;
            {
                ConstTraceDataView v = take();
                // copy outlives v, so the lock must stay held after v's scope ends.
                copy = v;
            }
            QVERIFY2(!t->mutex.try_lock(), name);
            QCOMPARE(copy->value(0).size(), 10);
            // Dropping the last copy must release the lock.
            copy.reset();
            QVERIFY2(t->mutex.try_lock(), name);
            t->mutex.unlock();
        }
        // The const getters show the trace's own sets, not copies of them.
        QCOMPARE(reader.getData().get(), &t->data);
        QCOMPARE(reader.getRawData().get(), &t->rawData);
    }

    void creationDateString()
    {
        ProfileTrace t;
        t.creationDate = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 2), Qt::LocalTime);
        // The text is day, month and four-digit year, then 24-hour time, each part zero-padded.
        QCOMPARE(QString::fromStdString(t.creationDateString()), QStringLiteral("05-03-2025 09:07:02"));
    }
};

QTEST_GUILESS_MAIN(TestAbstractTrace)
#include "tst_abstracttrace.moc"
