// Races planted for the ThreadSanitizer lane, to show that the lane's options and suppressions
// let it fail on the project's own code. `tsan_plants <plant>` makes one race; with `announced`
// as second argument the same hand-off is announced (threadhandoff.h) and the run is clean.
//   task     a pool task's lambda writes what the starting thread wrote, the task taken from
//            Qt's queue (its only thread busy), a hand-off TSan cannot see
//   capture  a lambda capture's destructor runs on the thread that cuts the connection
//   call     a connected lambda runs on one thread, and its captures are destroyed on the thread
//            that cuts the connection afterwards
//   column   the values of a column written on one thread are freed by Qt on another
// Each hands over through a relaxed atomic, which orders nothing for TSan.
#include "threadhandoff.h"

#include <QObject>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{

void waitFor(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

int plantTask(bool announced)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    std::atomic<bool> go{false};
    pool.start([&go] { waitFor(go); });

    auto* value = new int(1);
    QFuture<void> future;
    if (announced) {
        future = ThreadHandOff::run(&pool, [value] {
            *value = 2;
            ThreadHandOff::give(value);
        });
    } else {
        future = QtConcurrent::run(&pool, [value] { *value = 2; });
    }
    go.store(true, std::memory_order_relaxed);
    // Not waitForFinished(): it would take the queued task and run it on this thread.
    while (!future.isFinished())
        std::this_thread::yield();
    ThreadHandOff::take(value);
    const int seen = *value;
    delete value;
    pool.waitForDone();
    return seen == 2 ? 0 : 1;
}

struct Probe {
    int* hits;
    explicit Probe(int* h) : hits(h) {}
    ~Probe() { ++*hits; }
    Probe(const Probe& other) : hits(other.hits) {}
    Probe& operator=(const Probe&) = delete;
};

int plantCapture(bool announced)
{
    QObject source;
    auto* hits = new int(0);
    std::atomic<bool> go{false};
    QMetaObject::Connection connection;
    std::thread cutter([&] {
        waitFor(go);
        if (announced)
            ThreadHandOff::take(&source);
        QObject::disconnect(connection);
    });
    connection = QObject::connect(&source, &QObject::objectNameChanged, [probe = Probe(hits)] {});
    *hits = 0;
    if (announced)
        ThreadHandOff::give(&source);
    go.store(true, std::memory_order_relaxed);
    cutter.join();
    const int seen = *hits;
    delete hits;
    return seen == 1 ? 0 : 1;
}

int plantCall(bool announced)
{
    QObject source;
    // Named here first, so that the call below changes the name without allocating.
    source.setObjectName(QStringLiteral("built"));
    auto* hits = new int(0);
    std::atomic<bool> called{false};
    QMetaObject::Connection connection;
    if (announced)
        connection = QObject::connect(&source, &QObject::objectNameChanged,
                                      ThreadHandOff::announced([probe = Probe(hits)] { *probe.hits = 0; }));
    else
        connection = QObject::connect(&source, &QObject::objectNameChanged,
                                      [probe = Probe(hits)] { *probe.hits = 0; });
    std::thread caller([&] {
        source.setObjectName(QStringLiteral("called"));
        called.store(true, std::memory_order_relaxed);
    });
    waitFor(called);
    QObject::disconnect(connection);
    caller.join();
    const int seen = *hits;
    delete hits;
    return seen == 1 ? 0 : 1;
}

int plantColumn(bool announced)
{
    std::atomic<QVector<double>*> handed{nullptr};
    std::thread taker([&] {
        QVector<double>* column = nullptr;
        while (!(column = handed.load(std::memory_order_relaxed)))
            std::this_thread::yield();
        ThreadHandOff::take(column);
        delete column;
    });
    // The column itself is handed over announced; its values, written after that, are not, so
    // the only access racing with them is Qt's free of the block.
    auto* column = new QVector<double>(4096);
    double* values = column->data();
    ThreadHandOff::give(column);
    for (int i = 0; i < column->size(); ++i)
        values[i] = i * 0.5;
    if (announced)
        ThreadHandOff::give(column);
    handed.store(column, std::memory_order_relaxed);
    taker.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tsan_plants task|capture|call|column [announced]\n");
        return 2;
    }
    const bool announced = argc > 2 && std::strcmp(argv[2], "announced") == 0;
    if (std::strcmp(argv[1], "task") == 0)
        return plantTask(announced);
    if (std::strcmp(argv[1], "capture") == 0)
        return plantCapture(announced);
    if (std::strcmp(argv[1], "call") == 0)
        return plantCall(announced);
    if (std::strcmp(argv[1], "column") == 0)
        return plantColumn(announced);
    std::fprintf(stderr, "unknown plant %s\n", argv[1]);
    return 2;
}
