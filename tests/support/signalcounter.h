#pragma once

#include "threadhandoff.h"

#include <QObject>

#include <atomic>

// Counts a signal emitted on another thread, as the instrument's reader task emits. A QSignalSpy
// records on the emitting thread, so reading it on the test's thread races with that thread's
// next record; this counter is an atomic, and its handler is announced to the emitting thread.
class SignalCounter
{
public:
    template <typename Sender, typename Signal> SignalCounter(const Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_context,
                         ThreadHandOff::announced([this](const auto&...) { ++m_count; }),
                         Qt::DirectConnection);
    }
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;

    int count() const { return m_count.load(); }

private:
    std::atomic<int> m_count{0};
    QObject m_context; // goes first, and the connection with it
};
