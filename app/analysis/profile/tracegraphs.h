#pragma once

#include <QMap>

class ProfileSession;
class TraceGraphsHolder;

// The plot objects of the profile window's traces: one TraceGraphsHolder per trace that has
// them, by trace id. The session announces every trace that goes, and its holder goes first,
// while the plots still exist. GUI thread only.
class TraceGraphs
{
public:
    explicit TraceGraphs(ProfileSession& session);
    // Deletes the holders left and no longer follows the session.
    ~TraceGraphs();
    TraceGraphs(const TraceGraphs&) = delete;
    TraceGraphs& operator=(const TraceGraphs&) = delete;

    // The plot objects of trace `id`, or null.
    TraceGraphsHolder* holder(int id) const { return m_holders.value(id, nullptr); }
    const QMap<int, TraceGraphsHolder*>& holders() const { return m_holders; }
    // Gives trace `id` its plot objects; a previous holder of that id is deleted.
    void set(int id, TraceGraphsHolder* holder);
    // Deletes the plot objects of trace `id`.
    void remove(int id);
    // Deletes every holder.
    void clear();
    // The curve of trace `id` drawn as selected in the list, or not. False without plot objects.
    bool highlight(int id, bool selected);
    // The ids of the traces whose curves are shown (visible), ascending.
    QList<int> visibleIds() const;
    // Shows or hides the plot objects of trace `id`; a hidden curve is neither selected nor
    // selectable, so a selection or a cut never lands on a trace the operator does not see.
    // False without plot objects.
    bool show(int id, bool visible);

private:
    ProfileSession& m_session;
    QMap<int, TraceGraphsHolder*> m_holders;
};
