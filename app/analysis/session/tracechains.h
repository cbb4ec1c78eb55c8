#pragma once

#include "sessionparts.h"
#include "wholetracechain.h"

#include <QList>
#include <QVector>

class AbstractTrace;

// The traces' making and their processing chains: a new trace with its chain, the median
// settings (the one writer of a trace's median fields), a long trace's parameter values away
// from the window's thread, joined traces (no chain, now or later) and every chain built anew.
// Every trace is processed with its own cut-off. Part of the profile session; GUI thread only.
class TraceChains
{
public:
    explicit TraceChains(SessionParts parts) : m_parts(parts) {}

    // A new trace of `type` in the store, with the chain of `controls`, the cut-off of the
    // settings, `speed`, the current median settings for a profile trace, and the automatic
    // copy's path under the current directory.
    AbstractTrace* buildTrace(int type, const ProcessingControls& controls, double speed);
    // The trace buildTrace made last (-1: none).
    int lastBuilt() const { return m_lastBuilt; }
    // New median settings: every profile trace takes them, but the one being read, which takes
    // the controls' when its read ends (applyControls).
    void setMedian(bool enabled, int window);
    // The parameter values of trace `id` computed on a worker when they take longer than the
    // window may wait (a profile trace not being read, of ParamJobs::kAwayFrom points or more,
    // whose values are not at hand). True when they are being computed.
    bool computeParamsAway(int id);
    // The values of the long trace `id` just read from a file, started on a worker at once
    // (nothing when no parameter is shown).
    void startParamsAtReadEnd(int id);
    // A new contour trace holding the joined contour `columns` (x, height in µm; equal, non-zero
    // lengths) as its final points. Null for columns that are no such contour.
    AbstractTrace* addJoinedTrace(const QVector<QVector<double>>& columns);
    static bool isJoinedTrace(const AbstractTrace* trace);

    // The chain of `controls` for each trace of `ids` (a trace being read gets it when its read
    // ends). A trace without per-point steps (a profile) gets it on a worker (ChainRerun); a trace
    // with per-point steps (a contour) is reprocessed now; a joined trace keeps its points.
    // Returns the ids reprocessed now.
    QList<int> rebuildChains(const QList<int>& ids, const ProcessingControls& controls);
    // A change of the controls made while trace `id` was read takes effect at its read's end,
    // with the cut-off the trace has now. True when it was reprocessed now.
    bool applyControls(int id, const ProcessingControls& controls);
    // The chain of `controls` runs anew for a cut-off change when the profile shown depends on
    // the cut-off (roughness or waviness).
    void rerunCutoff(int id, const ProcessingControls& controls);

    // The chain of `controls` for `trace` at its own cut-off.
    static QVector<ProcessingStep> chainOf(AbstractTrace* trace, const ProcessingControls& controls);
    // The median settings for a profile trace (nothing for another).
    static void takeMedian(AbstractTrace* trace, bool enabled, int window);

private:
    SessionParts m_parts;
    int m_lastBuilt = -1;
};
