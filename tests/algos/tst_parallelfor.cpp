// Guards the parallel loop behind the searches, the parse and the transforms: an index skipped,
// handled twice or by two calls, a nested or concurrent loop that hangs or loses work.
#include "parallelfor.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class TstParallelFor : public QObject
{
    Q_OBJECT
private slots:
    void everyIndexOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("grain");
        QTest::newRow("empty") << 0 << 10;
        QTest::newRow("below the grain") << 7 << 10;
        QTest::newRow("just above the grain") << 11 << 10;
        QTest::newRow("many chunks") << 1000003 << 1000;
        QTest::newRow("grain of one") << 5000 << 1;
        QTest::newRow("grain of zero taken as one") << 64 << 0;
    }
    void everyIndexOnce()
    {
        QFETCH(int, count);
        QFETCH(int, grain);
        std::vector<std::atomic<int>> seen(std::size_t(std::max(count, 1)));
        std::atomic<int> badRange{0};
        Algos::parallelFor(count, grain, [&](int begin, int end) {
            if (begin < 0 || end > count || begin >= end)
                ++badRange;
            for (int i = begin; i < end; ++i)
                ++seen[std::size_t(i)];
        });
        QCOMPARE(badRange.load(), 0);
        for (int i = 0; i < count; ++i)
            QVERIFY2(seen[std::size_t(i)].load() == 1, qPrintable(QString::number(i)));
        QVERIFY(Algos::parallelThreads() >= 1);
    }

    // A loop inside a loop's body, and loops started from several threads at once, all finish
    // with every index done once.
    void nestedAndConcurrentLoops()
    {
        const int outer = 64, inner = 20000;
        std::vector<std::atomic<int>> seen(std::size_t(outer) * inner);
        Algos::parallelFor(outer, 1, [&](int begin, int end) {
            for (int o = begin; o < end; ++o)
                Algos::parallelFor(inner, 100, [&](int b, int e) {
                    for (int i = b; i < e; ++i)
                        ++seen[std::size_t(o) * inner + std::size_t(i)];
                });
        });
        for (const auto& s : seen)
            QCOMPARE(s.load(), 1);

        const int callers = 4, n = 300000;
        std::vector<std::vector<int>> out(callers, std::vector<int>(n, 0));
        std::vector<std::thread> threads;
        for (int c = 0; c < callers; ++c)
            threads.emplace_back([&, c] {
                for (int round = 0; round < 20; ++round)
                    Algos::parallelFor(n, 1000, [&](int b, int e) {
                        for (int i = b; i < e; ++i)
                            out[std::size_t(c)][std::size_t(i)] += 1;
                    });
            });
        for (std::thread& t : threads)
            t.join();
        for (const auto& v : out)
            QVERIFY(std::all_of(v.begin(), v.end(), [](int x) { return x == 20; }));
    }
};

QTEST_APPLESS_MAIN(TstParallelFor)
#include "tst_parallelfor.moc"
