// Guards the release of large buffers away from the caller's thread against a value freed on the
// caller's thread after all, one freed while the caller still shares it, and values lost or freed
// twice when many are handed over from several threads.
#include "largebuffer.h"

#include <QVector>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Records the thread it is destroyed on.
struct Probe {
    std::shared_ptr<std::atomic<int>> freed;
    std::thread::id* where = nullptr;
    Probe(std::shared_ptr<std::atomic<int>> counter, std::thread::id* at)
        : freed(std::move(counter)), where(at)
    {
    }
    Probe(Probe&& o) noexcept : freed(std::move(o.freed)), where(std::exchange(o.where, nullptr)) {}
    ~Probe()
    {
        if (!where)
            return; // moved from
        *where = std::this_thread::get_id();
        freed->fetch_add(1);
    }
};

bool waitFor(const std::atomic<int>& count, int value)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count.load() < value && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count.load() == value;
}

} // namespace

class TstReleaseAway : public QObject
{
    Q_OBJECT
private slots:
    void freedOnAnotherThread()
    {
        auto freed = std::make_shared<std::atomic<int>>(0);
        std::thread::id where;
        Algos::releaseAway(Probe(freed, &where));
        QVERIFY(waitFor(*freed, 1));
        QVERIFY(where != std::this_thread::get_id());
    }

    void sharedValueStaysWithItsOtherOwner()
    {
        QVector<double> column(1 << 20, 2.5);
        QVector<double> kept = column;
        Algos::releaseAway(std::move(column));
        auto freed = std::make_shared<std::atomic<int>>(0);
        std::thread::id where;
        Algos::releaseAway(Probe(freed, &where)); // released in order: after the column
        QVERIFY(waitFor(*freed, 1));
        QCOMPARE(kept.size(), 1 << 20);
        QCOMPARE(kept.at((1 << 20) - 1), 2.5);
    }

    void manyFromSeveralThreads()
    {
        auto freed = std::make_shared<std::atomic<int>>(0);
        constexpr int kThreads = 4, kEach = 500;
        std::vector<std::thread::id> where(kThreads * kEach);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i)
                    Algos::releaseAway(Probe(freed, &where[size_t(t * kEach + i)]));
            });
        for (std::thread& t : threads)
            t.join();
        QVERIFY(waitFor(*freed, kThreads * kEach));
        QTest::qWait(20);
        QCOMPARE(freed->load(), kThreads * kEach); // none twice
    }
};

QTEST_APPLESS_MAIN(TstReleaseAway)
#include "tst_releaseaway.moc"
