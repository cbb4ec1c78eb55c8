#pragma once

#include "tracestore.h"

#include <QVector>

#include <utility>

// What a window showing traces it does not own (a contour tab) does to them: one hold per
// trace, all released together, at the latest when it goes.
class TraceHolds
{
public:
    TraceHolds() = default;
    TraceHolds(const TraceHolds&) = delete;
    TraceHolds& operator=(const TraceHolds&) = delete;
    ~TraceHolds() { releaseTraces(); }

    void holdTraces(const QVector<AbstractTrace*>& traces)
    {
        for (AbstractTrace* t : traces) {
            if (!t || m_held.contains(t))
                continue;
            m_held.append(t);
            TraceStore::hold(t);
        }
    }
    void releaseTraces()
    {
        // Emptied first: releasing the last hold may delete a trace.
        const QVector<AbstractTrace*> held = std::exchange(m_held, {});
        for (AbstractTrace* t : held)
            TraceStore::release(t);
    }

private:
    QVector<AbstractTrace*> m_held;
};
