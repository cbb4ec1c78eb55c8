#include "curvesaway.h"

#include "abstracttrace.h"
#include "threadhandoff.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"

#include <QFutureWatcher>
#include <QTimer>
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

// Installs the build of `job` at `index`, then the next one in an event of its own (a long curve
// takes the window tens of milliseconds: three in one event held it well over a tenth of a
// second), and runs `shown` in one more after the last.
void installFrom(const TraceGraphs& graphs, std::shared_ptr<Job> job, int index, QObject* context,
                 std::function<void()> shown)
{
    if (index >= job->ids.size()) {
        job.reset();
        if (shown)
            shown();
        return;
    }
    TraceGraphsHolder* holder = graphs.holder(job->ids.at(index));
    // A curve already built from what the trace holds now stays.
    if (holder && !holder->install(std::move(job->builds[index])))
        holder->refresh();
    QTimer::singleShot(0, context,
                       [&graphs, job = std::move(job), index, context, shown = std::move(shown)]() mutable {
                           installFrom(graphs, std::move(job), index + 1, context, std::move(shown));
                       });
}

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
                     [&graphs, watcher, job, context, shown = std::move(shown)]() mutable {
                         ThreadHandOff::take(job.get()); // the worker's builds, handed back
                         watcher->deleteLater();
                         installFrom(graphs, std::move(job), 0, context, std::move(shown));
                     });
    watcher->setFuture(ThreadHandOff::run(QThreadPool::globalInstance(), [job] {
        for (int i = 0; i < job->ids.size(); ++i)
            job->builds.append(job->builders.at(i)(job->working.at(i)));
        job->working.clear();
        ThreadHandOff::give(job.get());
    }));
}
