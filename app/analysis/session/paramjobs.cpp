#include "paramjobs.h"

#include "profiletrace.h"
#include "threadhandoff.h"
#include "tracestore.h"

#include <QFutureWatcher>
#include <QThreadPool>

ParamJobs::ParamJobs(TraceStore& store, QObject* parent) : QObject(parent), m_store(store) {}

struct ParamJobs::Running {
    std::shared_ptr<ProfileTrace::ParamJob> job;
    int serial = 0; // of the latest start this job stands for
};

void ParamJobs::start(int id)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!trace)
        return;
    const std::shared_ptr<Running> under = m_running.value(id);
    if (under && trace->paramJobFits(*under->job)) {
        under->serial = ++m_serial;
        return;
    }
    auto running = std::make_shared<Running>();
    running->job = trace->startParams();
    running->serial = ++m_serial;
    m_running.insert(id, running);
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, running, id] {
        watcher->deleteLater();
        if (m_running.value(id) == running)
            m_running.remove(id);
        // The trace may have gone, or changed (then its values are computed anew when shown).
        auto* t = dynamic_cast<ProfileTrace*>(m_store.trace(id));
        if (!t)
            return;
        t->finishParams(*running->job);
        emit done(id, running->serial == m_serial);
    });
    // The job touches no trace: it works on its own copies (runParams and finishParams
    // announce them; the task itself is announced).
    const std::shared_ptr<ProfileTrace::ParamJob> job = running->job;
    watcher->setFuture(
        ThreadHandOff::run(QThreadPool::globalInstance(), [job] { ProfileTrace::runParams(*job); }));
}
