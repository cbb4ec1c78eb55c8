#include "curvesaway.h"

#include "abstracttrace.h"
#include "threadhandoff.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <memory>

namespace
{

using Build = TraceGraphsHolder::CurveBuild;

struct Job {
    QVector<int> ids;
    QVector<std::function<Build(const TraceData&)>> builders;
    QVector<TraceData> working; // shared with the traces' working sets at the start
    QVector<Build> builds;
};

} // namespace

void drawCurvesAway(const TraceGraphs& graphs, const QVector<int>& ids, bool rLine, bool straighten,
                    QObject* context, std::function<void()> shown)
{
    auto job = std::make_shared<Job>();
    for (int id : ids) {
        TraceGraphsHolder* holder = graphs.holder(id);
        if (!holder || !holder->trace)
            continue;
        holder->setOptions(rLine, straighten);
        TraceData working;
        {
            ConstTraceDataView view = holder->trace->getData();
            working = *view;
        }
        if (working.value(0).size() < kCurveAwayFrom) {
            holder->refresh();
            continue;
        }
        job->ids.append(id);
        job->builders.append(holder->curveBuilder());
        holder->awaitBuild();
        job->working.append(working);
    }
    if (job->ids.isEmpty()) {
        if (shown)
            shown();
        return;
    }
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                     [&graphs, watcher, job, shown = std::move(shown)]() mutable {
                         ThreadHandOff::take(job.get()); // the worker's builds, handed back
                         watcher->deleteLater();
                         for (int i = 0; i < job->ids.size(); ++i) {
                             TraceGraphsHolder* holder = graphs.holder(job->ids.at(i));
                             // A curve already built from what the trace holds now stays.
                             if (holder && !holder->install(std::move(job->builds[i])))
                                 holder->refresh();
                         }
                         job.reset();
                         if (shown)
                             shown();
                         shown = nullptr; // what it holds ends here, not when the watcher goes
                     });
    watcher->setFuture(ThreadHandOff::run(QThreadPool::globalInstance(), [job] {
        for (int i = 0; i < job->ids.size(); ++i)
            job->builds.append(job->builders.at(i)(job->working.at(i)));
        job->working.clear();
        ThreadHandOff::give(job.get());
    }));
}
