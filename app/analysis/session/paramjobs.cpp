#include "paramjobs.h"

#include "profiletrace.h"
#include "tracestore.h"

#include <QFutureWatcher>
#include <QtConcurrentRun>

ParamJobs::ParamJobs(const TraceStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void ParamJobs::start(int id)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!trace)
        return;
    const std::shared_ptr<ProfileTrace::ParamJob> job = trace->startParams();
    const int serial = ++m_serial;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, job, id, serial] {
        watcher->deleteLater();
        // The trace may have gone, or changed (then its values are computed anew when shown).
        auto* t = dynamic_cast<ProfileTrace*>(m_store.trace(id));
        if (!t)
            return;
        t->finishParams(*job);
        emit done(id, serial == m_serial);
    });
    // The job touches no trace: it works on its own copies.
    watcher->setFuture(QtConcurrent::run([job] { ProfileTrace::runParams(*job); }));
}
