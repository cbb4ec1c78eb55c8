#pragma once

#include <QHash>
#include <QObject>

#include <memory>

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
    explicit ParamJobs(TraceStore& store, QObject* parent = nullptr);

    // From this many points on, a trace's values take longer than the window may wait for them.
    static constexpr int kAwayFrom = 100000;

    // Starts a job for trace `id` (a profile trace of the store; anything else is ignored). A
    // job for that trace still under way from the same inputs is not started again: its end
    // then counts as this start's.
    void start(int id);

signals:
    // The job for trace `id` has ended (its values kept when they still fit the trace);
    // `newest`: no job was started after it.
    void done(int id, bool newest);

private:
    struct Running;
    TraceStore& m_store;
    int m_serial = 0;
    QHash<int, std::shared_ptr<Running>> m_running; // by trace: its latest job under way
};
