#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>

#include "traceref.h"

class AbstractTrace;

// Base of the trace sources. start() describes the trace (describeTrace(), on the caller's
// thread) and runs one reading task on Qt's global thread pool, in this order: prepare(),
// dataReadStarted, obtainData(), the trace's postProcess(), its prepareData() under the trace
// lock, dataReadFinished. A source fills one trace.
//
// Owners: a source may be deleted at any time; its destructor asks the task to end and waits
// for it (a live source stops waiting for the instrument at once). isFinished() tells whether
// the task has returned.
class DataProvider : public QObject
{
    Q_OBJECT
public:
    explicit DataProvider(QString name);
    ~DataProvider() override;

    // The source name: the serial port of a live source, the path of a file source.
    QString name;

    // True for a source that records a trace from the instrument (the trace is then saved when
    // it is finished); false for a file source.
    virtual bool isLive() const { return false; }

    // Stores the trace (not owned; it must outlive the source) and queues the task. Ignored for
    // a null trace and while an earlier task still runs.
    void start(TraceRef trace);
    // The trace the source fills, as its owner reads it.
    const AbstractTrace* trace() const { return m_trace; }

    // True before start() and after the task has returned.
    bool isFinished() const;
    // Blocks until the task has returned (at once when there is none).
    void waitForFinished();
    // Cancels a file source's read (it stops at its next batch of 500 points; a live trace runs
    // to its end) and deletes the source from the event loop once its task has returned,
    // without blocking.
    void deleteWhenFinished();

    // The task body.
    void run();

signals:
    void dataReadStarted();
    // Points [from, from + count) of the trace's raw set have been appended.
    void dataBatchReady(int from, int count);
    void dataReadFinished();
    void dataReadError(QString s);
    // The points sent so far are void (live source only; emitted on the GUI thread).
    void dataReset();

protected:
    // Sets what the trace's owner reads of it from dataReadStarted on (its name, type and file
    // path): run by start() on the caller's thread before the task is queued, so the owner
    // never reads them while the task writes them. The task leaves them as they are.
    virtual void describeTrace() {}
    // Sets the trace's per-point processors on the task; before any point arrives.
    virtual void prepare() = 0;
    // Fills the trace; true when the source was read to its end.
    virtual bool obtainData();
    // Asks a running obtainData() to return soon; called by the destructor.
    virtual void requestStop() {}
    // Derived destructors call this first, so the task never runs into a half-destroyed source.
    void stopAndWait();
    // The trace the source fills, to fill it.
    AbstractTrace* traceToFill() const { return m_trace; }

    std::atomic<bool> m_cancelled{false};

private:
    // The reading steps of run(), for a source still wanted.
    void read();

    AbstractTrace* m_trace = nullptr;
    QFuture<void> m_future;
};
