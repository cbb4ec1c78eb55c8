#pragma once

// Reads and recordings through a profile session without a window: a file read by the file
// reader, a live source on its own task, and the session's calls at the read's end as the
// window makes them.

#include "constants.h"
#include "dataprovider.h"
#include "filedataprovider.h"
#include "livesource.h"
#include "profilesession.h"
#include "profiletrace.h"
#include "sessioninsides.h"
#include "testtime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

// A read of `path` into a new trace of `type` as the window makes it: built, read (being read
// meanwhile), ended, its repeats adopted. The new trace's id.
inline int readFile(ProfileSession& session, const QString& path, int type,
                    const ProcessingControls& controls = ProcessingControls())
{
    AbstractTrace* trace = session.buildTrace(type, controls, 0.5).writable();
    const int id = trace->id;
    session.setReading(id);
    FileDataProvider reader(path);
    reader.start(trace);
    reader.waitForFinished();
    session.endRead(id, false, reader.facts());
    // The repeats' chains of controls changed since the read run on a worker, as in the window.
    for (const AbstractTrace* repeat : session.adoptRepeats(id, controls))
        session.applyControls(repeat->id, controls);
    QElapsedTimer waited;
    waited.start();
    while (session.chainRerun().pending() > 0 && waited.elapsed() < zn::test::waitLimit(60000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return id;
}

// Starts recording a new trace of `type` from `source` (a repeat is the last main trace's, as
// the trace list makes it); being read from the start. The new trace.
inline AbstractTrace* startRecording(ProfileSession& session, DataProvider* source, int type,
                                     int parentId = -1)
{
    AbstractTrace* trace = session.buildTrace(type, ProcessingControls(), 0.5).writable();
    session.setReading(trace->id);
    if (auto* parent = dynamic_cast<ProfileTrace*>(SessionInsides::trace(session, parentId)))
        parent->addAdditionalTrace(trace);
    source->start(trace);
    return trace;
}

// Ends the recording of `trace` from `source` as the window does once the source is done.
inline ProfileSession::ReadEnd endRecording(ProfileSession& session, DataProvider* source,
                                            AbstractTrace* trace)
{
    source->waitForFinished();
    const ProfileSession::ReadEnd end = session.endRead(trace->id, true, FileFacts());
    session.waitForWrites();
    return end;
}

// A whole recording of `points` points.
inline int record(ProfileSession& session, int type, int points, double phase, int parentId = -1)
{
    LiveSource source(points, points, phase);
    source.stop = true;
    AbstractTrace* trace = startRecording(session, &source, type, parentId);
    const int id = trace->id;
    endRecording(session, &source, trace);
    return id;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
