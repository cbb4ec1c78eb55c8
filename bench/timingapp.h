#pragma once

// An application that times every event its thread handles while `timing` is set: the longest
// in wall time and in the thread's CPU time (on a loaded machine an event's wall time also
// counts the waits for a core).

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>

class TimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!timing)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const double cpuBefore = threadCpuMs();
        const bool r = QApplication::notify(receiver, event);
        if (timing) {
            const double ms = t.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs() - cpuBefore;
            maxEventMs = std::max(maxEventMs, ms);
            maxEventCpuMs = std::max(maxEventCpuMs, cpu);
            if (ms > 50 && qEnvironmentVariableIsSet("ZN_BENCH_TRACE"))
                qInfo("slow event %d to %s: %.1f ms (%.1f ms CPU)", int(event->type()),
                      receiver->metaObject()->className(), ms, cpu);
        }
        return r;
    }
    static double threadCpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
    void start()
    {
        maxEventMs = 0;
        maxEventCpuMs = 0;
        timing = true;
    }
    bool timing = false;
    double maxEventMs = 0;
    double maxEventCpuMs = 0;
};
