#pragma once

#include "filebytes.h"
#include "sessionparts.h"
#include "tracefilegate.h"

#include <QSet>

class AbstractTrace;

// What the end of a read wrote.
struct ReadEnd {
    int copyOwner = -1; // the trace whose file got the automatic copy (-1: none)
    TraceFileGate::Road road = TraceFileGate::Road::AutomaticCopy;
    bool copied = false;
    double cutoffBefore = 0; // the trace's cut-off before the automatic choice
};

// How a read ended for the session.
struct ReadOutcome {
    int id = -1;         // the trace read; -1: it went while it was read
    bool failed = false; // its file could not be read: it is to be discarded
    ReadEnd end;         // what the end wrote, for a read that did not fail
};

// The end of a read or a recording: the automatic copy of a live trace (a recorded repeat joins
// its parent's file), the facts of a file read, the reads that failed, and the automatic cut-off
// choice after a recording with the copy written again when it changed the cut-off. Part of the
// profile session; GUI thread only.
class ReadEnds
{
public:
    explicit ReadEnds(SessionParts parts) : m_parts(parts) {}

    // The read of trace `id` has ended: its points are final. See ProfileSession::endRead.
    ReadEnd endRead(int id, bool live, const FileFacts& facts);
    // The reader of trace `id` reported an error: its trace goes when its read ends.
    void readFailed(int id) { m_failedReads.insert(id); }
    // The read of `trace` (found by address) has ended: a failed one is to be discarded, any
    // other ends as endRead says.
    ReadOutcome finishRead(const AbstractTrace* trace, bool live, const FileFacts& facts);
    // The automatic cut-off choice after the live read of profile trace `id`. See
    // ProfileSession::chooseCutoff.
    bool chooseCutoff(int id, const ReadEnd& end);
    // The copy states the cut-off its numbers are computed with, so one written before the
    // choice changed it is written again.
    void rewriteCopy(int id, const ReadEnd& end);

private:
    SessionParts m_parts;
    // Traces whose file source reported an error; they go when the read ends.
    QSet<int> m_failedReads;
};
