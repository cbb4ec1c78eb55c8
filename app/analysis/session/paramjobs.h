#pragma once

#include <QObject>

class TraceStore;

// The parameter values of long traces computed away from the window's thread. A job takes
// shared copies of what the values come from (ProfileTrace::startParams: the finished repeats
// and the trace, under their locks), computes them on a worker and keeps them in the trace when
// done, unless the trace went or changed meanwhile (then they are computed anew when shown).
// Only the newest job's end counts as such. GUI thread only.
class ParamJobs : public QObject
{
    Q_OBJECT
public:
    explicit ParamJobs(const TraceStore& store, QObject* parent = nullptr);

    // Starts a job for trace `id` (a profile trace of the store; anything else is ignored).
    void start(int id);

signals:
    // The job for trace `id` has ended (its values kept when they still fit the trace);
    // `newest`: no job was started after it.
    void done(int id, bool newest);

private:
    const TraceStore& m_store;
    int m_serial = 0;
};
