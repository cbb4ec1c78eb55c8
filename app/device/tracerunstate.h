#pragma once

#include <QtGlobal>

#include <atomic>

// Whether a trace runs on the instrument, and which one: every start gets a new number. Both are
// kept in one atomic word, so a reader never sees the flag of one trace with the number of
// another. A live trace source remembers the number of the trace it was made for and takes
// points only while that very trace runs.
class TraceRunState
{
public:
    bool isStarted() const { return m_word.load() & 1u; }
    // The number of the last trace started (0 before the first).
    quint64 number() const { return m_word.load() >> 1; }
    // Trace `n` is the one running.
    bool isRunning(quint64 n) const
    {
        const quint64 w = m_word.load();
        return (w & 1u) && (w >> 1) == n;
    }

    // A new trace starts (also when one was running: that one has ended).
    void begin()
    {
        quint64 w = m_word.load();
        while (!m_word.compare_exchange_weak(w, (((w >> 1) + 1) << 1) | 1u)) {
        }
    }
    // The running trace, if any, has ended.
    void end() { m_word.fetch_and(~quint64(1)); }

private:
    std::atomic<quint64> m_word{0};
};
