#pragma once

#include <functional>

class ProfileSession;
class QObject;
class TraceGraphs;

// The profile window's curves follow the chains `session` runs anew (ChainRerun): each trace's
// new curve is built on its run's worker and shown when the trace takes the run's result (built
// again here if the unit or the curve's options changed meanwhile); `fitView` runs once the last
// run has ended, as an event of its own. `context` ends the connections.
void followChainReruns(ProfileSession& session, const TraceGraphs& graphs, QObject* context,
                       std::function<void()> fitView);
