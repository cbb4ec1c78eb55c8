#pragma once

#include "sessionparts.h"
#include "wholetracechain.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>

class AbstractTrace;

// A main profile trace and its repeats: which main trace a repeat read or recorded on its own
// belongs to, a repeat joining or leaving a group, the repeats a file held taken into the store,
// and the operator's cut, which cuts a whole group over one x range. Part of the profile
// session; GUI thread only.
class RepeatGroups
{
public:
    explicit RepeatGroups(SessionParts parts) : m_parts(parts) {}

    // The main trace that repeat `id` belongs to: the newest main profile trace, never another
    // repeat. -1: none.
    int repeatParent(int id) const;
    // The trace that repeat `id` is linked to (-1: none, or no repeat).
    int parentOf(int id) const;
    // Links repeat `id` to its repeatParent (its file path becomes the parent's) and returns the
    // parent's id; -1 when it has none and stays on its own.
    int linkRepeat(int id);
    // Repeat `repeat` joins the group of profile trace `parentId`; nothing without such a trace.
    void joinGroup(int parentId, AbstractTrace* repeat);
    // Repeat `repeatId` leaves the group of profile trace `parentId` (its file stays as it is).
    void leaveGroup(int parentId, int repeatId);

    // The repeats the reader linked to trace `id` and the store does not hold yet, now held
    // with the median of `controls`. Their chains ran on the reader's task; applyControls on
    // each runs the chain of controls changed since on a worker.
    QVector<AbstractTrace*> adoptRepeats(int id, const ProcessingControls& controls);
    // The repeats a reader made for trace `id` and never handed over (the store holds none of
    // them) go.
    void dropUnclaimedRepeats(int id);

    // The operator's cut of trace `id` to the shown rows [from, to) (mapped to its raw points),
    // then of its group over the x range left. Traces in `cut` are skipped; the ids cut are
    // added to it. Returns the ids of the group left uncut.
    QList<int> cutShown(int id, int from, int to, QSet<int>& cut);
    // Cuts the group of `trace` (all but `cut`) to the rows whose x lies in [from, to]. Returns
    // the ids left uncut (no two points in that range).
    QList<int> cutGroupTo(AbstractTrace* trace, double from, double to, QSet<int>& cut);
    // The traces named `names` of a cut group kept their points: the operator is told their
    // values are no match for the cut trace's. Nothing without a name.
    void tellUncut(const QStringList& names);

private:
    SessionParts m_parts;
};
