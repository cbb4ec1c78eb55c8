/*
 * Converts a session's curves to a new display unit off the window thread, then feeds the
 * measurements the unit in short steps. Each `start` raises `generation`, and every later stage
 * (the watcher's install, each step, the final finish) compares its own number with it, so a newer
 * `start` or a `drop` silently cancels older work. `under` spans from `View::begin` to `View::end`
 * across any number of overlapping changes. `settle` turns whatever is left into one blocking
 * pass. `running` keeps every unfinished future, so the destructor can wait for the workers that
 * read the traces.
 */
#include "contourunitchange.h"

#include "threadhandoff.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

ContourUnitChange::ContourUnitChange(View view, QObject* parent) : QObject(parent), view(std::move(view)) {}

ContourUnitChange::~ContourUnitChange()
{
    waitForConversions();
}

void ContourUnitChange::waitForConversions()
{
    for (QFuture<void>& f : running)
        f.waitForFinished();
    running.clear();
}

void ContourUnitChange::start(const ContourSession& session)
{
    // Taken before anything else, so the watchers and timers of older changes already see a number
    // that is not theirs.
    const int change = ++generation;
    queue.clear();
    // `begin` is called only when no change is under way, so a change started over a running one
    // does not call `begin` a second time.
    if (!under && view.begin)
        view.begin();
    under = true;
    const QVector<const AbstractTrace*> traces = session.traces();
    const LevellingTransform levelling = session.levelling();
    const DisplayUnit unit = session.unit();
    auto points = std::make_shared<Conversion>();
    // Copied so the worker never touches this object, which may be gone before the worker ends.
    const std::function<std::any(const ViewPoints&)> shape = view.shape;
    newest = points;
    newestDone = ThreadHandOff::run(QThreadPool::globalInstance(), [traces, levelling, unit, shape, points] {
        for (const AbstractTrace* trace : traces) {
            const ViewPoints converted = ContourSession::viewPointsOf(trace, levelling, unit);
            points->curves.append(shape ? shape(converted) : std::any(converted));
        }
        ThreadHandOff::give(points.get());
    });
    // The ended ones are forgotten; the rest are waited for when this object goes.
    running.erase(
        std::remove_if(running.begin(), running.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
        running.end());
    running.append(newestDone);
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, change, points] {
        watcher->deleteLater();
        ThreadHandOff::take(points.get());
        install(change, *points, true);
    });
    watcher->setFuture(newestDone);
}

void ContourUnitChange::settle()
{
    if (!under)
        return;
    // Blocks until the newest conversion ends. If its watcher already installed the points,
    // `install` returns early and the queue it left is drained below.
    newestDone.waitForFinished();
    ThreadHandOff::take(newest.get());
    install(generation, *newest, false);
    while (!queue.isEmpty())
        view.refresh(queue.takeFirst());
    finish();
}

void ContourUnitChange::drop()
{
    // Raised even with nothing under way, so a pending watcher's install and any queued step find
    // themselves outdated and do nothing.
    ++generation;
    queue.clear();
    if (!under)
        return;
    under = false;
    view.end(false);
}

void ContourUnitChange::install(int change, const Conversion& points, bool inSteps)
{
    // With generation 3, a watcher for change 2 returns here, and a second install for change 3
    // (the watcher's after `settle`'s) also returns.
    if (change != generation || installedIn == change)
        return; // a newer change converts them again, or they are in already
    installedIn = change;
    // A levelling meanwhile drew the curves from the session already.
    if (reloadedIn != change)
        view.showCurves(points.curves);
    queue = view.measurements();
    if (inSteps)
        step(change);
}

void ContourUnitChange::step(int change)
{
    if (change != generation)
        return;
    // A few measurements at a time: one is measured again whatever it costs, more while the
    // step stays short; the next step waits for the window's other work.
    QElapsedTimer clock;
    clock.start();
    do {
        if (queue.isEmpty())
            break;
        view.refresh(queue.takeFirst());
    } while (clock.elapsed() < 20);
    if (!queue.isEmpty()) {
        QTimer::singleShot(0, this, [this, change] { step(change); });
        return;
    }
    // Finishing waits one more turn of the event loop and checks the generation again, since a
    // `start` in between makes this change stale.
    QTimer::singleShot(0, this, [this, change] {
        if (change == generation)
            finish();
    });
}

void ContourUnitChange::finish()
{
    if (!under)
        return;
    under = false;
    view.end(true);
}
