#pragma once

#include <QVector>

class AbstractTrace;

// A trace on its way from the code that may change it to other such code through code that only
// reads it: a new trace from the session through the window to the source that fills it, or the
// traces handed to a contour tab or a calibration through the windows and the shell to the
// session part that reprocesses them. Whoever carries it reads the trace through `get()` or
// `->`; `writable()` is for the homes of traces alone (README's layer rules, checked by
// scripts/check-layers.sh).
class TraceRef
{
public:
    TraceRef() = default;
    // Implicit: whoever may change a trace may pass it on.
    TraceRef(AbstractTrace* trace) : m_trace(trace) {}

    const AbstractTrace* get() const { return m_trace; }
    const AbstractTrace* operator->() const { return m_trace; }
    explicit operator bool() const { return m_trace != nullptr; }
    bool operator==(const TraceRef& other) const { return m_trace == other.m_trace; }
    bool operator!=(const TraceRef& other) const { return m_trace != other.m_trace; }

    // The trace itself, to change it.
    AbstractTrace* writable() const { return m_trace; }

private:
    AbstractTrace* m_trace = nullptr;
};

// The traces of `refs` to read.
inline QVector<const AbstractTrace*> readOnly(const QVector<TraceRef>& refs)
{
    QVector<const AbstractTrace*> out;
    out.reserve(refs.size());
    for (const TraceRef& ref : refs)
        out.append(ref.get());
    return out;
}
