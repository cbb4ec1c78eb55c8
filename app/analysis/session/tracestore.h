#pragma once

#include <QList>
#include <QMap>

#include <functional>

class AbstractTrace;

// The one owner of the profile window's traces, by trace id. Code that waited (a box, a save
// dialog, a nested event loop, a queued signal) looks a trace up again here by its id: the
// trace may have gone meanwhile.
//
// It also keeps the window's state of each trace that others read by id: which trace is
// selected in the trace list and which one is being read or recorded.
//
// One rule decides every deletion (`removal`): a main trace goes together with its repeats
// (additional traces), a repeat goes alone; the group stays, untouched, while any of its traces
// is shown by a window that holds it (`hold`: a contour tab, the calibration dialog) or is still
// being read. The operator's request is then refused; the demonstration cycle skips such groups
// and takes the oldest one that may go. A held trace the store lets go at its end (`clear`) is
// deleted when its last holder releases it.
// GUI thread only.
class TraceStore
{
public:
    enum class Removal {
        Allowed,   // the trace (with its repeats) may be deleted
        Held,      // it or one of its repeats is shown by a window
        BeingRead, // it or one of its repeats is being read or recorded
        Unknown,   // no trace of that id
    };

    TraceStore() = default;
    TraceStore(const TraceStore&) = delete;
    TraceStore& operator=(const TraceStore&) = delete;
    // Deletes what is left (see clear).
    ~TraceStore();

    // Takes `trace` over under its id.
    void add(AbstractTrace* trace);
    // The trace of `id`, or null when it is gone. A const store (the session's view) hands out
    // const traces: they are changed through the session alone.
    AbstractTrace* trace(int id) { return m_traces.value(id, nullptr); }
    const AbstractTrace* trace(int id) const { return m_traces.value(id, nullptr); }
    bool contains(int id) const { return m_traces.contains(id); }
    // Every trace by id (ascending).
    const QMap<int, AbstractTrace*>& traces() { return m_traces; }
    const QMap<int, const AbstractTrace*>& traces() const { return m_readView; }
    bool isEmpty() const { return m_traces.isEmpty(); }
    QList<int> ids() const { return m_traces.keys(); }
    // The traces of `ids` that still exist, in the order of `ids`.
    QList<AbstractTrace*> lookup(const QList<int>& ids);
    QList<const AbstractTrace*> lookup(const QList<int>& ids) const;

    // Called with the id of every trace about to leave the store (by `remove` or `clear`),
    // before any trace is deleted: what shows a trace (the window's plot objects) drops it first.
    void setDeparture(std::function<void(int id)> departure) { m_departure = std::move(departure); }

    // The trace selected in the trace list (-1: none).
    void setSelected(int id) { m_selectedId = id; }
    int selectedId() const { return m_selectedId; }
    AbstractTrace* selected() { return trace(m_selectedId); }
    const AbstractTrace* selected() const { return trace(m_selectedId); }

    // The trace being read or recorded now (-1: none), from the moment its read is started until
    // it has ended. The trace is marked growing meanwhile (AbstractTrace::isGrowing): its parent's
    // values, its parent's file and the list leave it out. The one reading state of the window.
    void setReading(int id);
    int readingId() const { return m_readingId; }
    bool isReading() const { return m_readingId >= 0; }
    // A further test for "being read" (the window asks whether its current source still fills
    // the trace).
    void setReadCheck(std::function<bool(const AbstractTrace*)> check) { m_readCheck = std::move(check); }
    bool isBeingRead(int id) const;

    // The trace and, for a main profile trace, its repeats that are in the store: repeats first,
    // the trace last (the order of deletion). Empty for an unknown id.
    QList<int> group(int id) const;
    // The deletion rule for trace `id` and its group.
    Removal removal(int id) const;
    // The oldest main trace (not a repeat of a stored trace) whose group may go; -1 for none.
    int oldestRemovable() const;
    // True for a repeat whose parent trace is in the store.
    bool isRepeatOfStored(int id) const;

    // Deletes the trace of `id` (the caller has applied the rule), its departure announced first.
    void remove(int id);
    // Announces the departure of every trace first (their plot objects leave the plots, which
    // must still exist), then deletes every trace no window holds; a held trace is deleted when its last
    // holder releases it, as the windows showing it may go after this store.
    void clear();

    // A window shows `trace` without owning it (counted per call); `release` undoes one hold
    // and deletes a trace its store has let go once nothing holds it any more.
    static void hold(const AbstractTrace* trace);
    static void release(const AbstractTrace* trace);
    static bool isHeld(const AbstractTrace* trace);

private:
    QMap<int, AbstractTrace*> m_traces;
    // The same traces as a const store hands them out; changed with m_traces.
    QMap<int, const AbstractTrace*> m_readView;
    std::function<void(int)> m_departure;
    int m_readingId = -1;
    int m_selectedId = -1;
    std::function<bool(const AbstractTrace*)> m_readCheck;
};
