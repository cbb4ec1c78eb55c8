#pragma once

#include "wholetracechain.h"

#include <QHash>
#include <QObject>

class TraceStore;

// A trace's whole-trace chain run anew away from the window's thread, for a change only its
// steps see (a cut-off, the profile mode, the median filter). `start` takes a shared copy of the trace's
// point-processed set; the new chain runs over it on a worker; when that is done and the trace (looked up by
// id again) still has the same points and the chain it had at the start, the new chain and the working set it
// gave become the trace's and `applied` tells so. The working set is the one a reprocess with that chain
// gives. A later start for the same trace supersedes an earlier one; a chain installed otherwise meanwhile
// makes the run's result void; points changed meanwhile (a cut made under the old chain) have the chain run
// again over them. GUI thread.
class ChainRerun : public QObject
{
    Q_OBJECT
public:
    explicit ChainRerun(const TraceStore& store, QObject* parent = nullptr);

    void start(int id, const QVector<ProcessingStep>& chain);
    // Runs whose result is not handled yet.
    int pending() const { return m_pending; }

signals:
    void applied(int id);

private:
    const TraceStore& m_store;
    QHash<int, quint64> m_latest; // per trace: the serial of its latest run
    quint64 m_serial = 0;
    int m_pending = 0;
};
