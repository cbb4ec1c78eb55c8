#pragma once

#include "sessionparts.h"

#include <QString>

#include <functional>

class RepeatGroups;

// The deletion rule of the profile window's traces with its questions, the removal itself (a
// repeat rewrites its parent's file, a main trace goes with its repeats) and the discarding of a
// trace whose file could not be read. Part of the profile session; GUI thread only.
class TraceRemoval
{
public:
    TraceRemoval(SessionParts parts, RepeatGroups& groups) : m_parts(parts), m_groups(groups) {}

    // Whether trace `id` stays whatever asks for its removal: it is being read or shown on a
    // measurement tab (never while a trace is discarded).
    bool keeps(int id) const;
    // The deletion rule for an operator's request of trace `id`, with the questions it takes.
    // See ProfileSession::mayRemove.
    bool mayRemove(int id, bool parentListed, const QString& repeatName, const QString& parentName);
    // Removes trace `id` (the rule applied). False when the trace went while the gate asked.
    bool remove(int id, bool parentListed);
    // Trace `id`, whose file could not be read, goes with whatever its reader made.
    void discard(int id, const std::function<void()>& unlist);

private:
    SessionParts m_parts;
    RepeatGroups& m_groups;
    // Set while discard runs: the deletion rule and its questions do not apply.
    bool m_discarding = false;
};
