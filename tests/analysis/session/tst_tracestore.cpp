// Guards the profile window's deletion rule: a trace deleted while a window shows it or a source
// fills it (itself or one of its repeats), a repeat parted from its parent, the demonstration
// cycle stopping at a held trace, and a look-up by id handing out a deleted trace.
#include "constants.h"
#include "contourtrace.h"
#include "profiletrace.h"
#include "traceholds.h"
#include "tracestore.h"

#include <QtTest>

namespace
{

// A profile trace with two repeats, all three in `store`: {main, first repeat, second repeat}.
QList<int> addGroup(TraceStore& store)
{
    auto* main = new ProfileTrace();
    main->setType(AT_PROFILE);
    store.add(main);
    QList<int> ids{main->id};
    for (int i = 0; i < 2; ++i) {
        auto* repeat = new ProfileTrace();
        repeat->setType(AT_ADDITIONAL_TRACE);
        main->addAdditionalTrace(repeat);
        store.add(repeat);
        ids << repeat->id;
    }
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(TraceStore::Removal)

class TstTraceStore : public QObject
{
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<int>("held");    // index into the group, -1 none
        QTest::addColumn<int>("reading"); // index into the group, -1 none
        QTest::addColumn<TraceStore::Removal>("main");
        QTest::addColumn<TraceStore::Removal>("repeat"); // the second repeat alone
        using R = TraceStore::Removal;
        QTest::newRow("free") << -1 << -1 << R::Allowed << R::Allowed;
        QTest::newRow("main held") << 0 << -1 << R::Held << R::Allowed;
        QTest::newRow("repeat held") << 1 << -1 << R::Held << R::Allowed;
        QTest::newRow("other repeat held") << 2 << -1 << R::Held << R::Held;
        QTest::newRow("main read") << -1 << 0 << R::BeingRead << R::Allowed;
        QTest::newRow("repeat recorded") << -1 << 2 << R::BeingRead << R::BeingRead;
    }
    void rule()
    {
        QFETCH(int, held);
        QFETCH(int, reading);
        QFETCH(TraceStore::Removal, main);
        QFETCH(TraceStore::Removal, repeat);
        TraceStore store;
        const QList<int> ids = addGroup(store);
        TraceHolds tab;
        if (held >= 0)
            tab.holdTraces({store.trace(ids.at(held))});
        if (reading >= 0)
            store.setReadCheck([&](const AbstractTrace* t) { return t->id == ids.at(reading); });
        QCOMPARE(store.group(ids.at(0)), (QList<int>{ids.at(1), ids.at(2), ids.at(0)}));
        QCOMPARE(store.group(ids.at(2)), QList<int>{ids.at(2)});
        QCOMPARE(store.removal(ids.at(0)), main);
        QCOMPARE(store.removal(ids.at(2)), repeat);
        QCOMPARE(store.removal(-5), TraceStore::Removal::Unknown);
    }

    void oldestRemovableAndLookUp()
    {
        TraceStore store;
        const QList<int> group = addGroup(store);
        auto* contour = new ContourTrace();
        store.add(contour);
        const int later = contour->id;
        TraceHolds tab;
        tab.holdTraces({store.trace(group.at(2))});
        // The group is held through a repeat; the repeats themselves are never the cycle's choice.
        QCOMPARE(store.oldestRemovable(), later);
        store.setReading(later);
        QCOMPARE(store.oldestRemovable(), -1);
        store.setReading(-1);

        QCOMPARE(store.lookup({later, group.at(0), 12345}).size(), 2);
        store.remove(later);
        QVERIFY(!store.trace(later));
        QCOMPARE(store.lookup({later, group.at(0)}), QList<AbstractTrace*>{store.trace(group.at(0))});

        tab.releaseTraces();
        QCOMPARE(store.oldestRemovable(), group.at(0));
        // Removing a repeat unlinks it from its parent; the parent's group shrinks.
        store.remove(group.at(1));
        QCOMPARE(static_cast<ProfileTrace*>(store.trace(group.at(0)))->additionalTraces.size(), 1);
        QCOMPARE(store.group(group.at(0)), (QList<int>{group.at(2), group.at(0)}));
    }
};

QTEST_GUILESS_MAIN(TstTraceStore)
#include "tst_tracestore.moc"
