// Guards the parallel loop behind the searches, the parse and the transforms: an index skipped,
// handled twice or by two calls, a nested or concurrent loop that hangs or loses work, and
// parameters computed side by side that race on what they share.
#include "parallelfor.h"
#include "parameters.h"

#include <QCoreApplication>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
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

    // The application's thread (the window's) runs a loop alone: it never sleeps waiting for a
    // worker's chunk. Another thread of the same process still shares the loop out.
    void applicationThreadRunsAlone()
    {
        if (Algos::parallelThreads() < 2)
            QSKIP("one thread only: nothing is shared out anywhere");
        int argc = 1;
        char name[] = "tst_parallelfor";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        const int n = 1 << 20;
        const auto threadsOfLoop = [n] {
            std::mutex m;
            std::vector<std::thread::id> ids;
            int calls = 0;
            Algos::parallelFor(n, 1000, [&](int b, int e) {
                volatile double sink = 0;
                for (int i = b; i < e; ++i)
                    sink = sink + std::sqrt(double(i));
                std::lock_guard<std::mutex> lock(m);
                ++calls;
                if (std::find(ids.begin(), ids.end(), std::this_thread::get_id()) == ids.end())
                    ids.push_back(std::this_thread::get_id());
            });
            return std::make_pair(calls, ids);
        };
        const auto here = threadsOfLoop();
        QCOMPARE(here.first, 1);
        QCOMPARE(int(here.second.size()), 1);
        QVERIFY(here.second.front() == std::this_thread::get_id());
        // Another thread of the process hands chunks out: many calls.
        int callsElsewhere = 0;
        std::thread other([&] { callsElsewhere = threadsOfLoop().first; });
        other.join();
        QVERIFY(callsElsewhere > 1);
    }

    // The parameters of one profile computed side by side (as the profile window does) share
    // what they prepare from it, and give the values they give one after another.
    void parametersSideBySide()
    {
        const auto profileOf = [] {
            TraceData p(2);
            for (int i = 0; i < 60000; ++i) {
                const double x = i * 0.1;
                p[0] << x;
                p[1] << std::sin(x / 40.0) + 0.3 * std::sin(x / 7.0);
            }
            return p;
        };
        using Function = double (*)(const TraceData&, double);
        const std::vector<Function> functions{Algos::calcRa,      Algos::calcRq,      Algos::calcRsk,
                                              Algos::calcRku,     Algos::calcRz,      Algos::calcRp,
                                              Algos::calcRv,      Algos::calcRmax,    Algos::calcRc,
                                              Algos::calcRDeltaA, Algos::calcRDeltaQ, Algos::calcRSm};
        const TraceData first = profileOf();
        std::vector<double> expected;
        for (Function f : functions)
            expected.push_back(f(first, 800));
        // Another profile of the same points (other storage): prepared afresh, by whichever
        // thread comes first, several times over.
        for (int round = 0; round < 3; ++round) {
            const TraceData again = profileOf();
            std::vector<double> got(functions.size() * 4);
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&, t] {
                    for (std::size_t i = 0; i < functions.size(); ++i)
                        got[std::size_t(t) * functions.size() + i] = functions[i](again, 800);
                });
            for (std::thread& t : threads)
                t.join();
            for (std::size_t i = 0; i < got.size(); ++i)
                QCOMPARE(got[i], expected[i % functions.size()]);
        }
    }
};

QTEST_APPLESS_MAIN(TstParallelFor)
#include "tst_parallelfor.moc"
