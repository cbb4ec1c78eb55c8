#pragma once

#include "wholetracechain.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class TraceStore;

// A trace's whole-trace chain run anew away from the window's thread, for a change only its
// steps see (a cut-off, the profile mode, the median filter). `start` takes a shared copy of the
// trace's point-processed set; the new chain runs over it on a worker; when that is done and the
// trace (looked up by id again) still has the same points and the chain it had at the start (the
// same steps with the same kinds and values), the new chain and the working set it gave become the
// trace's and `applied` tells so. The working set is the one a reprocess with that chain gives. A
// later start for the same trace supersedes an earlier one; a chain installed otherwise meanwhile
// makes the run's result void; points changed meanwhile (a cut made under the old chain) have the
// chain run again over them. GUI thread.
class ChainRerun : public QObject
{
    Q_OBJECT
public:
    explicit ChainRerun(TraceStore& store, QObject* parent = nullptr);

    void start(int id, const QVector<ProcessingStep>& chain);

    // Work that follows each run on its worker, over the working set the run gave (the window
    // builds the new curve there): `prepare(id)` is asked on this thread when a run of trace
    // `id` starts; its product comes with `applied`. An empty follow-up does nothing.
    using Product = std::shared_ptr<void>;
    using FollowUp = std::function<Product(const TraceData& result)>;
    void setFollowUp(std::function<FollowUp(int id)> prepare) { m_prepare = std::move(prepare); }
    // Runs whose result is not handled yet.
    int pending() const { return m_pending; }
    // A run of trace `id` is under way.
    bool isRunning(int id) const { return m_latest.contains(id); }

signals:
    // Trace `id` took the run's result; `product` is its follow-up's (null without one).
    void applied(int id, const std::shared_ptr<void>& product);
    // No run is left under way (emitted after the last one's result was handled): the views
    // that follow several traces refresh once.
    void settled();

private:
    struct Run;
    // A run's end: its result becomes the trace's when it still fits (see above).
    void handle(const Run& run);

    TraceStore& m_store;
    QHash<int, quint64> m_latest; // per trace: the serial of its latest run
    quint64 m_serial = 0;
    std::function<FollowUp(int id)> m_prepare;
    int m_pending = 0;
};
