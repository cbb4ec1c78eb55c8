#include "rerunview.h"

#include "chainrerun.h"
#include "profilesession.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"

void followChainReruns(ProfileSession& session, const TraceGraphs& graphs, QObject* context,
                       std::function<void()> fitView)
{
    using Build = TraceGraphsHolder::CurveBuild;
    const ChainRerun& rerun = session.chainRerun();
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
                         if (!build || !holder->install(std::move(*build)))
                             holder->refresh();
                     });
    QObject::connect(&rerun, &ChainRerun::settled, context, std::move(fitView), Qt::QueuedConnection);
}

bool rebuildShownChains(ProfileSession& session, const TraceGraphs& graphs,
                        const ProcessingControls& controls)
{
    QList<int> shown;
    for (auto it = graphs.holders().constBegin(); it != graphs.holders().constEnd(); ++it)
        if (it.value() && it.value()->trace)
            shown.append(it.key());
    const QList<int> now = session.rebuildChains(shown, controls);
    for (int id : now)
        if (TraceGraphsHolder* holder = graphs.holder(id))
            holder->refresh();
    return !now.isEmpty();
}
