/*
 * Owns the plot holders by trace id and deletes them. The session's departure callback sends each
 * departing trace to remove. The destructor unhooks that callback before deleting the rest, so no
 * call reaches a destroyed object.
 */
#include "tracegraphs.h"

#include "profilesession.h"
#include "tracegraphsholder.h"

TraceGraphs::TraceGraphs(ProfileSession& session) : m_session(session)
{
    m_session.setDeparture([this](int id) { remove(id); });
}

TraceGraphs::~TraceGraphs()
{
    m_session.setDeparture(nullptr);
    clear();
}

void TraceGraphs::set(int id, TraceGraphsHolder* holder)
{
    TraceGraphsHolder* previous = m_holders.take(id);
    // When the same holder is set again it is kept, because deleting it would leave the map
    // pointing at freed memory.
    if (previous != holder)
        delete previous;
    if (holder)
        m_holders.insert(id, holder);
}

void TraceGraphs::remove(int id)
{
    delete m_holders.take(id);
}

void TraceGraphs::clear()
{
    qDeleteAll(m_holders);
    m_holders.clear();
}

bool TraceGraphs::highlight(int id, bool selected)
{
    TraceGraphsHolder* h = holder(id);
    if (!h)
        return false;
    if (selected)
        h->highlight();
    else
        h->unhighlight();
    return true;
}

QList<int> TraceGraphs::visibleIds() const
{
    QList<int> ids;
    for (auto it = m_holders.constBegin(); it != m_holders.constEnd(); ++it)
        if (it.value() && it.value()->isVisible() && it.value()->trace)
            ids.append(it.key());
    return ids;
}

bool TraceGraphs::show(int id, bool visible)
{
    TraceGraphsHolder* h = holder(id);
    if (!h)
        return false;
    h->setVisible(visible);
    if (!visible)
        h->dropSelection();
    // stDataRange lets a shown curve take range selections, and stNone leaves a hidden one out of
    // selection.
    h->setSelectable(visible ? QCP::stDataRange : QCP::stNone);
    return true;
}
