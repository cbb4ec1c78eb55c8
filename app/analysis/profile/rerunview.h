#pragma once

#include <QList>

#include <functional>

class ProfileSession;
struct ProcessingControls;
class QObject;
class TraceGraphs;

// The profile window's curves follow the chains `session` runs anew (ChainRerun): each trace's
// new curve is built on its run's worker and shown when the trace takes the run's result (built
// again here if the unit or the curve's options changed meanwhile); `fitView` runs once the last
// run has ended, as an event of its own. While runs started by rebuildShownChains are under way
// the application shows the busy cursor (a long trace's new picture takes seconds). `context`
// ends the connections.
void followChainReruns(ProfileSession& session, const TraceGraphs& graphs, QObject* context,
                       std::function<void()> fitView);

// The chains of the traces shown (`graphs`' holders with a trace) built anew for `controls`: a
// profile keeps its curve until its new one is ready (the rerun's `applied` draws it); a trace
// reprocessed now has its curve refreshed here. True when one was (the plot is then to be drawn
// and fitted).
bool rebuildShownChains(ProfileSession& session, const TraceGraphs& graphs,
                        const ProcessingControls& controls);
