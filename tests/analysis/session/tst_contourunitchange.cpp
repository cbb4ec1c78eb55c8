// Guards a contour tab's unit change in steps against a view left in two units: an older change's
// points shown after a newer change's, a measurement left in the old unit, a change that never
// ends or ends twice, curves drawn meanwhile from the session overwritten with older points, a
// report made before the last step, and a window that goes while a conversion still reads its
// traces (every conversion is waited for, not only the newest).
#include "contourtrace.h"
#include "contourunitchange.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

std::unique_ptr<ContourTrace> line(int points)
{
    auto trace = std::make_unique<ContourTrace>();
    trace->preparedPoints = true;
    for (int i = 0; i < points; ++i) {
        QVector<double> row = {i * 10.0, i * 5.0, 0.0};
        trace->appendPoint(row);
    }
    trace->postProcess();
    return trace;
}

// What the view was asked to do, in order.
struct Record {
    int begins = 0;
    QList<bool> ends;
    QList<double> lastXShown; // the last point's x of the first curve at each showCurves
    QList<int> refreshed;
    QList<int> ids{7, 3, 9};
    std::atomic<int> shaped{0};
    int shapeMs = 0;
    QMap<int, int> refreshMs; // what a measurement's refresh takes
    // In order: the refreshes by id, and 0 where the window's thread got back to its other work
    // after a refresh.
    QList<int> order;

    ContourUnitChange::View view()
    {
        ContourUnitChange::View v;
        v.shape = [this](const ViewPoints& p) {
            if (shapeMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(shapeMs));
            ++shaped;
            return std::any(p.x.isEmpty() ? 0.0 : p.x.last());
        };
        v.begin = [this] { ++begins; };
        v.showCurves = [this](const QVector<std::any>& c) {
            lastXShown.append(std::any_cast<double>(c.at(0)));
        };
        v.measurements = [this] { return ids; };
        v.refresh = [this](int id) {
            refreshed.append(id);
            order.append(id);
            if (refreshMs.value(id))
                std::this_thread::sleep_for(std::chrono::milliseconds(refreshMs.value(id)));
            QTimer::singleShot(0, [this] {
                if (!order.isEmpty() && order.last() != 0)
                    order.append(0);
            });
        };
        v.end = [this](bool finished) { ends.append(finished); };
        return v;
    }
};

} // namespace

class TstContourUnitChange : public QObject
{
    Q_OBJECT

private slots:
    // Two changes in a row: one begin, the newest points shown once, each measurement taken once,
    // one end; a levelling meanwhile keeps the curves it drew.
    void newerChangeDropsTheOlder()
    {
        auto trace = line(1001);
        ContourSession session;
        session.setTraces({trace.get()});
        Record r;
        ContourUnitChange change(r.view());
        session.setUnit(DisplayUnit::Micrometre);
        change.start(session);
        session.setUnit(DisplayUnit::Nanometre);
        change.start(session);
        QVERIFY(change.pending());
        QTRY_VERIFY_WITH_TIMEOUT(!change.pending(), 30000);
        QCOMPARE(r.begins, 1);
        QCOMPARE(r.lastXShown, QList<double>{10000.0 * 1000.0});
        QCOMPARE(r.refreshed, r.ids);
        QCOMPARE(r.ends, QList<bool>{true});
        QTest::qWait(20);
        QCOMPARE(r.ends.size(), 1);

        session.setUnit(DisplayUnit::Millimetre);
        change.start(session);
        change.curvesReloaded();
        QTRY_VERIFY_WITH_TIMEOUT(!change.pending(), 30000);
        QCOMPARE(r.lastXShown.size(), 1); // the curves drawn from the session stay
        QCOMPARE(r.refreshed.size(), 6);
        QCOMPARE(r.ends, (QList<bool>{true, true}));
    }

    // A report settles a change at once; a unit set whole drops it, and its steps do nothing.
    void settleAndDrop()
    {
        auto trace = line(101);
        ContourSession session;
        session.setTraces({trace.get()});
        Record r;
        ContourUnitChange change(r.view());
        session.setUnit(DisplayUnit::Micrometre);
        change.start(session);
        change.settle();
        QVERIFY(!change.pending());
        QCOMPARE(r.lastXShown, QList<double>{1000.0});
        QCOMPARE(r.refreshed, r.ids);
        QCOMPARE(r.ends, QList<bool>{true});

        change.start(session);
        change.drop();
        QVERIFY(!change.pending());
        QCOMPARE(r.ends, (QList<bool>{true, false}));
        QTest::qWait(100);
        QCOMPARE(r.lastXShown.size(), 1);
        QCOMPARE(r.refreshed.size(), 3);
        QCOMPARE(r.ends.size(), 2);
    }

    // A measurement that took long to take the unit the last time takes the next in a step of its
    // own, not after others in one long step.
    void longRefreshInAStepOfItsOwn()
    {
        auto trace = line(11);
        ContourSession session;
        session.setTraces({trace.get()});
        Record r;
        r.refreshMs = {{7, 5}, {3, 40}};
        ContourUnitChange change(r.view());
        session.setUnit(DisplayUnit::Micrometre);
        change.start(session);
        QTRY_VERIFY_WITH_TIMEOUT(!change.pending(), 30000);
        QCOMPARE(r.refreshed, r.ids);
        r.order.clear();
        session.setUnit(DisplayUnit::Nanometre);
        change.start(session);
        QTRY_VERIFY_WITH_TIMEOUT(!change.pending(), 30000);
        QCOMPARE(r.order, (QList<int>{7, 0, 3, 0, 9, 0}));
    }

    // The object goes while two conversions still read the traces: both end before it is gone.
    void goesAfterEveryConversion()
    {
        auto first = line(11);
        auto second = line(11);
        ContourSession session;
        session.setTraces({first.get(), second.get()});
        Record r;
        r.shapeMs = 30;
        {
            ContourUnitChange change(r.view());
            session.setUnit(DisplayUnit::Micrometre);
            change.start(session);
            session.setUnit(DisplayUnit::Nanometre);
            change.start(session);
        }
        QCOMPARE(r.shaped.load(), 4);
        QCOMPARE(r.lastXShown.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstContourUnitChange)
#include "tst_contourunitchange.moc"
