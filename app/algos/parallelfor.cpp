#include "parallelfor.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace Algos
{

namespace
{

// The cores this process may run on (its affinity, as `taskset` or a container sets it), not
// the machine's: eight threads on the two cores a process is given only take turns.
int allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// One job at a time: the chunks of the current parallelFor call.
struct Job {
    const std::function<void(int, int)>* body = nullptr;
    int count = 0;
    int chunk = 1;
    int chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

thread_local bool insideBody = false;

class Pool
{
public:
    Pool()
    {
        const unsigned hw = unsigned(allowedCores());
        // Seven helpers at most: the sums and transforms here gain little beyond eight threads.
        // ZN_PARALLEL_THREADS (1 … 8) sets the count, for measurements (1: no helpers at all).
        bool given = false;
        const int wanted = qEnvironmentVariableIntValue("ZN_PARALLEL_THREADS", &given);
        const int workers = (given && wanted >= 1 ? std::min(wanted, 8) : int(std::min(hw, 8u))) - 1;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back([this] { work(); });
    }

    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

    int size() const { return int(threads.size()) + 1; }

    // False when another thread's job has the workers: the caller then does the work alone.
    bool run(int count, int grain, const std::function<void(int, int)>& body)
    {
        // One job at a time. A second caller (the window's thread while a file is being read)
        // does not wait for the first one's job: it loops on its own thread instead.
        std::unique_lock<std::mutex> serial(callers, std::try_to_lock);
        if (!serial.owns_lock())
            return false;
        const int parts = std::min(size() * 4, (count + grain - 1) / grain);
        auto job = std::make_shared<Job>();
        job->body = &body;
        job->count = count;
        job->chunk = (count + parts - 1) / parts;
        job->chunks = (count + job->chunk - 1) / job->chunk;
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = job;
            ++generation;
        }
        wake.notify_all();
        runChunks(*job);
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return job->done.load() == job->chunks; });
            current.reset();
        }
        return true;
    }

private:
    static void runChunks(Job& job)
    {
        for (;;) {
            const int c = job.next.fetch_add(1);
            if (c >= job.chunks)
                return;
            const int begin = c * job.chunk;
            const int end = std::min(job.count, begin + job.chunk);
            insideBody = true;
            (*job.body)(begin, end);
            insideBody = false;
            job.done.fetch_add(1);
        }
    }

    void work()
    {
        unsigned long seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping)
                    return;
                seen = generation;
                job = current;
            }
            if (!job)
                continue;
            runChunks(*job);
            if (job->done.load() == job->chunks) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }

    std::mutex callers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::shared_ptr<Job> current;
    unsigned long generation = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

Pool& pool()
{
    static Pool p;
    return p;
}

// The application's thread (the window's) never waits for a worker: a worker that took a chunk
// and was then put aside by a busy machine's scheduler would hold the window for as long as it
// waits for a processor (hundreds of milliseconds at a high load), with the window's thread
// asleep meanwhile. There the loop runs alone, in one call over all indices.
bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

int parallelThreads()
{
    return pool().size();
}

void parallelFor(int count, int grain, const std::function<void(int, int)>& body)
{
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    if (count <= grain || insideBody || onApplicationThread() || pool().size() == 1) {
        body(0, count);
        return;
    }
    if (!pool().run(count, grain, body))
        body(0, count);
}

} // namespace Algos
