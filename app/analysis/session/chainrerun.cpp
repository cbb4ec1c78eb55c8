#include "chainrerun.h"

#include "abstracttrace.h"
#include "largebuffer.h"
#include "threadhandoff.h"
#include "tracestore.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <mutex>

struct ChainRerun::Run {
    int id = -1;
    quint64 serial = 0;
    QVector<ProcessingStep> chain;
    TraceData points; // shared with the trace's point-processed set at the start
    quint64 rawRevision = 0;
    QVector<ProcessingStep> oldChain; // the trace's chain at the start
    TraceData result;
    FollowUp followUp;
    Product product;
};

ChainRerun::ChainRerun(TraceStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void ChainRerun::start(int id, const QVector<ProcessingStep>& chain)
{
    AbstractTrace* trace = m_store.trace(id);
    if (!trace)
        return;
    auto run = std::make_shared<Run>();
    run->id = id;
    run->serial = ++m_serial;
    run->chain = chain;
    run->oldChain = installedChain(trace);
    {
        std::lock_guard<TraceMutex> lock(trace->mutex);
        run->points = trace->pointData;
        run->rawRevision = trace->rawRevision();
    }
    if (m_prepare)
        run->followUp = m_prepare(id);
    m_latest.insert(id, run->serial);
    ++m_pending;

    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, run] {
        ThreadHandOff::take(run.get()); // what the task computed
        watcher->deleteLater();
        --m_pending;
        handle(*run);
        if (m_pending == 0)
            emit settled();
    });
    // The task is announced: it takes the run as filled here.
    watcher->setFuture(ThreadHandOff::run(QThreadPool::globalInstance(), [run] {
        TraceData data = run->points; // shared; a step that changes a column detaches it
        runProcessingChain(run->chain, data);
        run->result = data;
        if (run->followUp)
            run->product = run->followUp(run->result);
        ThreadHandOff::give(run.get());
    }));
}

void ChainRerun::handle(const Run& run)
{
    if (m_latest.value(run.id) != run.serial)
        return; // a later run of that trace decides
    m_latest.remove(run.id);
    AbstractTrace* t = m_store.trace(run.id);
    // Another chain installed meanwhile decides. Chains are told apart by what they compute:
    // the roughness and the waviness filter of one cut-off share their display name.
    if (!t || installedChain(t) != run.oldChain)
        return;
    bool samePoints = t->rawRevision() == run.rawRevision;
    if (samePoints) {
        std::lock_guard<TraceMutex> lock(t->mutex);
        samePoints = sameColumns(t->pointData, run.points);
    }
    if (!samePoints) {
        // The points changed meanwhile (a cut) under the old chain: the new one runs again
        // over the points as they are now.
        start(run.id, run.chain);
        return;
    }
    installProcessingChain(t, run.chain);
    TraceData before;
    {
        std::lock_guard<TraceMutex> lock(t->mutex);
        before = t->data;
        t->data = run.result;
        t->prepareData();
    }
    // The working set shown so far (a million points) is freed away from this thread.
    Algos::releaseAway(std::move(before));
    emit applied(run.id, run.product);
}
