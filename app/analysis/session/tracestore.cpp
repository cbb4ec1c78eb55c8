/*
 * Owns the profile window's traces in an id-keyed map mirrored by a const read view, and applies
 * one deletion rule to a trace's group, its stored repeats followed by the trace itself. removal
 * checks the group for a read first and for a window's hold second, so a group that is both read
 * and held reports BeingRead. Hold counts live in static tables shared by every store in the
 * process. clear parks a held trace in the let-go set, and release deletes it once its count
 * reaches zero.
 */
#include "tracestore.h"

#include "constants.h"
#include "profiletrace.h"

#include <QHash>
#include <QSet>

namespace
{

const ProfileTrace* asProfile(const AbstractTrace* trace)
{
    return dynamic_cast<const ProfileTrace*>(trace);
}

// How many windows hold each trace, and the held traces whose store has let them go.
QHash<const AbstractTrace*, int>& holdCounts()
{
    // Function-local statics: one table for all stores, created on first use and keyed by pointer.
    static QHash<const AbstractTrace*, int> counts;
    return counts;
}

QSet<const AbstractTrace*>& letGo()
{
    static QSet<const AbstractTrace*> traces;
    return traces;
}

} // namespace

TraceStore::~TraceStore()
{
    clear();
}

void TraceStore::add(AbstractTrace* trace)
{
    if (!trace)
        return;
    // A different trace under the same id leaves through remove, with its departure announced and
    // the trace deleted, before the new one is inserted. Adding the same pointer again just
    // inserts it again.
    AbstractTrace* previous = m_traces.value(trace->id, nullptr);
    if (previous && previous != trace) {
        // Ids are unique for the process; a second trace under one id would leak the first.
        remove(trace->id);
    }
    m_traces.insert(trace->id, trace);
    m_readView.insert(trace->id, trace);
}

QList<AbstractTrace*> TraceStore::lookup(const QList<int>& ids)
{
    QList<AbstractTrace*> out;
    for (int id : ids)
        if (AbstractTrace* t = trace(id))
            out.append(t);
    return out;
}

QList<const AbstractTrace*> TraceStore::lookup(const QList<int>& ids) const
{
    QList<const AbstractTrace*> out;
    for (int id : ids)
        if (const AbstractTrace* t = trace(id))
            out.append(t);
    return out;
}

void TraceStore::setReading(int id)
{
    // The previous reading trace stops growing before the new id is taken. An id not in the store
    // sets -1, so setReading(-1) only ends the current read.
    if (AbstractTrace* previous = trace(m_readingId))
        previous->setGrowing(false);
    m_readingId = contains(id) ? id : -1;
    if (AbstractTrace* now = trace(m_readingId))
        now->setGrowing(true);
}

bool TraceStore::isBeingRead(int id) const
{
    const AbstractTrace* t = trace(id);
    if (!t)
        return false;
    // A trace counts as being read if it has the stored reading id or if the window's extra check
    // says so. An id not in the store is never being read.
    return id == m_readingId || (m_readCheck && m_readCheck(t));
}

bool TraceStore::isRepeatOfStored(int id) const
{
    const ProfileTrace* p = asProfile(trace(id));
    return p && p->getType() == AT_ADDITIONAL_TRACE && p->parentTrace && contains(p->parentTrace->id) &&
           trace(p->parentTrace->id) == p->parentTrace;
}

QList<int> TraceStore::group(int id) const
{
    const AbstractTrace* t = trace(id);
    if (!t)
        return {};
    QList<int> out;
    const ProfileTrace* p = asProfile(t);
    // Only a main profile trace gathers repeats, so a repeat's group is the repeat alone. Repeats
    // that are no longer stored, or that are listed twice, are skipped.
    if (p && t->getType() != AT_ADDITIONAL_TRACE) {
        for (const AbstractTrace* repeat : p->additionalTraces)
            if (repeat && trace(repeat->id) == repeat && !out.contains(repeat->id))
                out.append(repeat->id);
    }
    out.append(id);
    return out;
}

TraceStore::Removal TraceStore::removal(int id) const
{
    const QList<int> members = group(id);
    if (members.isEmpty())
        return Removal::Unknown;
    // The read state is tested before holds, so BeingRead wins over Held.
    for (int m : members)
        if (isBeingRead(m))
            return Removal::BeingRead;
    for (int m : members)
        if (isHeld(trace(m)))
            return Removal::Held;
    return Removal::Allowed;
}

int TraceStore::oldestRemovable() const
{
    // QMap iterates by ascending id, so this returns the lowest qualifying id. Repeats of a stored
    // parent are skipped because they go with their parent.
    for (auto it = m_traces.constBegin(); it != m_traces.constEnd(); ++it)
        if (!isRepeatOfStored(it.key()) && removal(it.key()) == Removal::Allowed)
            return it.key();
    return -1;
}

void TraceStore::remove(int id)
{
    // The departure is announced while the trace still exists. The reading and selected ids are
    // then reset so neither names a deleted trace.
    if (m_departure)
        m_departure(id);
    AbstractTrace* t = m_traces.take(id);
    m_readView.remove(id);
    if (m_readingId == id)
        m_readingId = -1;
    if (m_selectedId == id)
        m_selectedId = -1;
    // A repeat unlinks itself from its parent (and a parent from its repeats) when deleted.
    delete t;
}

void TraceStore::clear()
{
    // Every departure is announced before any map change or deletion.
    if (m_departure)
        for (int id : m_traces.keys())
            m_departure(id);
    const QList<AbstractTrace*> all = m_traces.values();
    m_traces.clear();
    m_readView.clear();
    m_readingId = -1;
    m_selectedId = -1;
    for (AbstractTrace* t : all) {
        // A held trace is parked instead of deleted, and release deletes it later.
        if (isHeld(t))
            letGo().insert(t);
        else
            delete t;
    }
}

void TraceStore::hold(const AbstractTrace* trace)
{
    if (trace)
        ++holdCounts()[trace];
}

void TraceStore::release(const AbstractTrace* trace)
{
    auto it = holdCounts().find(trace);
    if (it == holdCounts().end())
        return;
    // Each hold takes one release: two holds and one release leave a count of 1 and the trace
    // kept. A release without a hold is ignored.
    if (--it.value() > 0)
        return;
    holdCounts().erase(it);
    // Only a trace a store has let go is deleted here.
    if (letGo().remove(trace))
        delete trace;
}

bool TraceStore::isHeld(const AbstractTrace* trace)
{
    return trace && holdCounts().value(trace) > 0;
}
