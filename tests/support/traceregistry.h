#pragma once

#include "profilesession.h"
#include "sessioninsides.h"
#include "tracelist.h"

#include <memory>

// A trace list wired as the profile window wires it: its session owns the traces, a trace the
// list lets go is deleted, and the files are behind a gate that never asks on screen (without
// prompts it keeps every file as it is and reports nothing). `store` and `gate` are the
// session's own, for setting up scenes. Tests that use it link zn_tracelist.
struct TraceRegistry {
    TraceRegistry()
    {
        list.setSession(&session);
        QObject::connect(&list, &TraceList::traceDeleted, &list, [this](int id) { store.remove(id); });
    }
    TraceRegistry(const TraceRegistry&) = delete;
    TraceRegistry& operator=(const TraceRegistry&) = delete;

    // Hands `trace` to the store; the pointer stays valid until the store lets it go.
    template <class T> T* own(std::unique_ptr<T> trace)
    {
        T* raw = trace.get();
        store.add(trace.release());
        return raw;
    }

    ProfileSession session;
    TraceStore& store = SessionInsides::store(session);
    TraceFileGate& gate = SessionInsides::gate(session);
    TraceList list; // goes first, before the traces it shows
};
