#pragma once

// The recording rig of the profile tests: a live source on its own task, as a port would feed
// a recording (header only: the test links the trace sources).

#include "abstracttrace.h"
#include "constants.h"
#include "dataprovider.h"

#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// A live source recording a profile 1 µm a point: `first` points, then (after `started` is
// released) one point at a time until `stop`, at least `atLeast` in all.
class LiveSource : public DataProvider
{
public:
    LiveSource(int first, int atLeast, double phase)
        : DataProvider(QStringLiteral("COM7")), m_first(first), m_atLeast(atLeast), m_phase(phase)
    {
    }
    ~LiveSource() override
    {
        stop = true;
        stopAndWait();
    }
    bool isLive() const override { return true; }

    QSemaphore started;
    std::atomic<bool> stop{false};

protected:
    void prepare() override {}
    bool obtainData() override
    {
        int i = 0;
        auto append = [&] {
            QVector<double> v{double(i), 5 + 2 * std::sin(i / 300.0 * 2 * M_PI + m_phase) + 0.001 * i};
            traceToFill()->appendPoint(v);
            ++i;
        };
        while (i < m_first)
            append();
        started.release();
        // A point every few dozen microseconds, as an instrument feeds them: never a processor
        // kept busy for a test that takes its time.
        while (!stop || i < m_atLeast) {
            append();
            if (i % 16 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    int m_first, m_atLeast;
    double m_phase;
};
