#pragma once

// An application that times every event its thread handles while `timing` is set: the longest
// in wall time, in the thread's CPU time, and in its own time (wall time less the time the
// thread was ready to run but waited for a core, so that a loaded machine does not count).

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

// Time the calling thread has spent ready to run but waiting for a core, in ms: the second
// field of /proc/self/task/<tid>/schedstat (0 where the kernel does not keep it).
inline double threadRunqueueWaitMs()
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", long(syscall(SYS_gettid)));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    unsigned long long run = 0, wait = 0;
    const int n = std::fscanf(f, "%llu %llu", &run, &wait);
    std::fclose(f);
    return n == 2 ? wait / 1e6 : 0;
}

// Times one stretch of the calling thread's work: wall, CPU and own (wall less the runqueue wait).
class OwnTimer
{
public:
    OwnTimer() { restart(); }
    void restart()
    {
        wall_.start();
        cpuBefore_ = threadCpuMs();
        waitBefore_ = threadRunqueueWaitMs();
    }
    double wallMs() const { return wall_.nsecsElapsed() / 1e6; }
    double cpuMs() const { return threadCpuMs() - cpuBefore_; }
    double ownMs() const { return std::max(0.0, wallMs() - (threadRunqueueWaitMs() - waitBefore_)); }
    static double threadCpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }

private:
    QElapsedTimer wall_;
    double cpuBefore_ = 0;
    double waitBefore_ = 0;
};

class TimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!timing)
            return QApplication::notify(receiver, event);
        const OwnTimer t;
        const bool r = QApplication::notify(receiver, event);
        if (timing) {
            const double ms = t.wallMs();
            const double cpu = t.cpuMs();
            const double own = t.ownMs();
            maxEventMs = std::max(maxEventMs, ms);
            maxEventCpuMs = std::max(maxEventCpuMs, cpu);
            maxEventOwnMs = std::max(maxEventOwnMs, own);
            // ZN_BENCH_TRACE set: every event over 50 ms is told (over N ms with ZN_BENCH_TRACE=N).
            static const int traceOver = [] {
                bool ok = false;
                const int n = qEnvironmentVariableIntValue("ZN_BENCH_TRACE", &ok);
                return ok && n > 0 ? n : 50;
            }();
            if (ms > traceOver && qEnvironmentVariableIsSet("ZN_BENCH_TRACE"))
                qInfo("slow event %d to %s: %.1f ms (%.1f ms CPU, %.1f ms own)", int(event->type()),
                      receiver->metaObject()->className(), ms, cpu, own);
        }
        return r;
    }
    static double threadCpuMs() { return OwnTimer::threadCpuMs(); }
    void start()
    {
        maxEventMs = 0;
        maxEventCpuMs = 0;
        maxEventOwnMs = 0;
        timing = true;
    }
    bool timing = false;
    double maxEventMs = 0;
    double maxEventCpuMs = 0;
    // The longest event's wall time less the time the thread waited for a core meanwhile.
    double maxEventOwnMs = 0;
};

// The longest figures over a benchmark's rounds, taken from the application's event timing or
// from a stretch timed whole, and reported as "longest_ms", "longest_cpu_ms" and "longest_own_ms".
struct LongestEvents {
    double wall = 0, cpu = 0, own = 0;
    void take(const TimingApp& app)
    {
        wall = std::max(wall, app.maxEventMs);
        cpu = std::max(cpu, app.maxEventCpuMs);
        own = std::max(own, app.maxEventOwnMs);
    }
    void take(const OwnTimer& t)
    {
        wall = std::max(wall, t.wallMs());
        cpu = std::max(cpu, t.cpuMs());
        own = std::max(own, t.ownMs());
    }
    void report(benchmark::State& state) const
    {
        state.counters["longest_ms"] = wall;
        // The thread's processor time in its longest event (by that measure): off the processor
        // for any reason (not only waiting for a core) it does not grow.
        state.counters["longest_cpu_ms"] = cpu;
        state.counters["longest_own_ms"] = own;
    }
};
