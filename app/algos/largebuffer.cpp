/*
 * Two helpers for large memory. mapLargeBuffer prefaults a buffer in 2 MiB pieces spread over
 * parallelFor, and releaseAway hands ownership to one background thread that drops it. That thread
 * is created on the first releaseAway call and shares a queue with callers under one mutex.
 */
#include "largebuffer.h"

#include "largememory.h"
#include "parallelfor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Algos
{

void mapLargeBuffer(void* data, std::size_t bytes)
{
    constexpr std::size_t kPiece = std::size_t(2) << 20;
    if (data == nullptr || bytes < kPiece)
        return;
    adviseLargeBuffer(data, bytes);
    auto* at = static_cast<char*>(data);
    // Rounded up: 5 MiB gives 3 pieces, the last one 1 MiB.
    const int pieces = int((bytes + kPiece - 1) / kPiece);
    // Grain 1 lets each piece go to a different thread; the pieces never overlap.
    parallelFor(pieces, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const std::size_t from = std::size_t(i) * kPiece;
            populateLargeBuffer(at + from, std::min(kPiece, bytes - from));
        }
    });
}

namespace
{

// The thread that frees what releaseAway is given, in the order given.
class Releaser
{
public:
    Releaser() : m_thread([this] { run(); }) {}
    ~Releaser()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void take(std::shared_ptr<void> held)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(held));
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // Stopping ends the loop only once the queue is empty, so everything handed over is
            // still freed before the join.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and nothing left
            std::deque<std::shared_ptr<void>> batch;
            // Taking the whole queue lets take() keep enqueueing while the batch is being freed.
            batch.swap(m_queue);
            lock.unlock();
            batch.clear(); // the frees, without the lock
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<void>> m_queue;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace

void releaseAway(std::shared_ptr<void> held)
{
    if (!held)
        return;
    // A function-local static, created on first use and destroyed at program exit.
    static Releaser releaser;
    releaser.take(std::move(held));
}

} // namespace Algos
