/*
 * Connects a profile session's chain reruns to the window's plot holders, and keeps one
 * busy-cursor override per rerun in flight. followChainReruns gives the session a follow-up that
 * captures the trace's curve builder, so a curve is built from each run's result. On `applied`,
 * the built product goes into the trace's holder, with a refresh as the fallback.
 * rebuildShownChains gathers the traced holders' ids, starts the rebuild and shows the busy cursor
 * while runs are pending. Either `settled` or the destruction of `context` takes the cursor back.
 */
#include "rerunview.h"

#include "chainrerun.h"
#include "profilesession.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"

#include <QApplication>
#include <QSet>

namespace
{

// The reruns whose busy cursor is shown: one override each, taken back when they settle.
QSet<const ChainRerun*>& busyReruns()
{
    static QSet<const ChainRerun*> reruns;
    return reruns;
}

void showBusy(const ChainRerun& rerun)
{
    // A rerun that already holds an override is not counted twice, because every override needs
    // exactly one restore.
    if (busyReruns().contains(&rerun))
        return;
    busyReruns().insert(&rerun);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void hideBusy(const ChainRerun& rerun)
{
    // The cursor is restored only when the rerun was in the set, so a settle followed by the
    // context's destruction restores it once.
    if (busyReruns().remove(&rerun))
        QApplication::restoreOverrideCursor();
}

} // namespace

void followChainReruns(ProfileSession& session, const TraceGraphs& graphs, QObject* context,
                       std::function<void()> fitView)
{
    using Build = TraceGraphsHolder::CurveBuild;
    const ChainRerun& rerun = session.chainRerun();
    // An id without a holder gets an empty follow-up. Otherwise the builder is captured by value
    // now, on the GUI thread.
    session.setRerunFollowUp([&graphs](int id) -> ChainRerun::FollowUp {
        const TraceGraphsHolder* holder = graphs.holder(id);
        if (!holder)
            return {};
        return [build = holder->curveBuilder()](const TraceData& result) {
            return std::make_shared<Build>(build(result));
        };
    });
    QObject::connect(&rerun, &ChainRerun::applied, context,
                     [&graphs](int id, const std::shared_ptr<void>& product) {
                         TraceGraphsHolder* holder = graphs.holder(id);
                         if (!holder)
                             return;
                         auto* build = static_cast<Build*>(product.get());
                         // If the product is empty or install returns false, the holder is
                         // refreshed instead.
                         if (!build || !holder->install(std::move(*build)))
                             holder->refresh();
                     });
    // The connection is queued, so the fit runs after the direct handlers of this settle,
    // including those that hide the cursor.
    QObject::connect(&rerun, &ChainRerun::settled, context, std::move(fitView), Qt::QueuedConnection);
    // The new picture of long traces takes seconds: the busy cursor says work runs until then.
    QObject::connect(&rerun, &ChainRerun::settled, context, [&rerun] { hideBusy(rerun); });
    QObject::connect(context, &QObject::destroyed, [&rerun] { hideBusy(rerun); });
}

bool rebuildShownChains(ProfileSession& session, const TraceGraphs& graphs,
                        const ProcessingControls& controls)
{
    QList<int> shown;
    for (auto it = graphs.holders().constBegin(); it != graphs.holders().constEnd(); ++it)
        if (it.value() && it.value()->trace)
            shown.append(it.key());
    const QList<int> now = session.rebuildChains(shown, controls);
    // The cursor is shown only while some run is pending, since `settled` is what takes it back.
    if (session.chainRerun().pending() > 0)
        showBusy(session.chainRerun());
    for (int id : now)
        if (TraceGraphsHolder* holder = graphs.holder(id))
            holder->refresh();
    return !now.isEmpty();
}
