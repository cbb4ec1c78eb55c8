#pragma once

#include "profilesession.h"

// The parts of a ProfileSession that its public face only shows, for tests that set up a scene
// the window never makes (a trace added as it is, a trace gone while a question is open, a write
// held on its thread).
class SessionInsides
{
public:
    static TraceStore& store(ProfileSession& session) { return session.m_store; }
    static TraceFileGate& gate(ProfileSession& session) { return session.m_gate; }
    // The traces themselves, to set a scene up or to look at what the window cannot show.
    static AbstractTrace* trace(ProfileSession& session, int id) { return session.m_store.trace(id); }
    static const QMap<int, AbstractTrace*>& traces(ProfileSession& session)
    {
        return session.m_store.traces();
    }
};
