// Races planted for the ThreadSanitizer lane, to show that the lane's options and suppressions
// let it fail on the project's own code. `tsan_plants <plant>` makes one race; with `announced`
// as second argument the same hand-off is announced (threadhandoff.h) and the run is clean.
//   task     a pool task's lambda writes what the starting thread wrote, the task taken from
//            Qt's queue (its only thread busy), a hand-off TSan cannot see
//   capture  a lambda capture's destructor runs on the thread that cuts the connection
//   call     a connected lambda runs on one thread, and its captures are destroyed on the thread
//            that cuts the connection afterwards
//   column   the values of a column written on one thread are freed by Qt on another
//   string   two threads of ours use one QString through Qt's out-of-line members: the race
//            lies inside Qt's realloc and memcpy, called from this file
//   freed    a block Qt frees on one thread is read on another by Qt's copy, called from here
//            (a heap-use-after-free)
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

// Calls of ours into Qt's out-of-line members, each a frame of this file on TSan's stack below
// Qt's (code inlined into a lambda would leave none: TSan records a frame where an instrumented
// function is entered).
__attribute__((noinline)) void grow(QString* text, int count, char c)
{
    text->append(QString(count, QLatin1Char(c)));
}

__attribute__((noinline)) void emptyOut(QByteArray* bytes)
{
    bytes->clear();
}

__attribute__((noinline)) QByteArray copyOf(const char* bytes, int size)
{
    return QByteArray(bytes, size);
}

int plantString(bool announced)
{
    // Built here, so the first append allocates a block of its own.
    QString shared(QStringLiteral("start"));
    shared.detach();
    std::atomic<bool> go{false};
    std::thread other([&] {
        waitFor(go);
        if (announced)
            ThreadHandOff::take(&shared);
        grow(&shared, 300, 'b');
    });
    grow(&shared, 100, 'a');
    if (announced)
        ThreadHandOff::give(&shared);
    go.store(true, std::memory_order_relaxed);
    other.join();
    return shared.size() == 405 ? 0 : 1;
}

int plantFreed(bool announced)
{
    auto* text = new QByteArray(4096, 'x');
    const char* bytes = text->constData();
    std::atomic<bool> done{false};
    QByteArray copy;
    if (announced) {
        copy = copyOf(bytes, 4096);
        ThreadHandOff::give(text);
    }
    // Qt frees the block on the other thread; Qt's copy reads it on this one.
    std::thread freer([&] {
        if (announced) {
            waitFor(done);
            ThreadHandOff::take(text);
        }
        emptyOut(text);
        if (!announced)
            done.store(true, std::memory_order_relaxed);
    });
    if (announced) {
        done.store(true, std::memory_order_relaxed);
    } else {
        waitFor(done);
        copy = copyOf(bytes, 4096);
    }
    freer.join();
    delete text;
    return copy.size() == 4096 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tsan_plants task|capture|call|column|string|freed [announced]\n");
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
    if (std::strcmp(argv[1], "string") == 0)
        return plantString(announced);
    if (std::strcmp(argv[1], "freed") == 0)
        return plantFreed(announced);
    std::fprintf(stderr, "unknown plant %s\n", argv[1]);
    return 2;
}
