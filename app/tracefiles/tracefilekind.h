#pragma once

#include "constants.h"

#include <QByteArray>
#include <QString>

// How a trace file is read, decided once from its first line and its name: which reader reads
// it and which trace class it is read into. The main window decides it when the operator opens
// a file and hands it to the file source, which then reads the file's first line no more.
struct TraceFileKind {
    enum class Reader {
        ProfileText,  // the system's text format, a profile trace ("PROFILE", "ADDITIONAL_TRACE")
        ContourText,  // the system's text format, a contour trace ("CONTOUR", "CNTPROF", "CONTOURPROF")
        Binary130,    // no type named, the name ends in ".130"
        PlainColumns, // no type named, any other file
    };
    Reader reader = Reader::PlainColumns;
    // The type the trace is built with: the type the first line names, else a contour trace
    // (the three-column trace the ".130" and column readers fill).
    E_ANALISIS_TYPE traceType = AT_CONTOUR;
};

// The one decision: the type the first line names (TraceTextFormat::typeOfFirstLine: "\r",
// "\n", a byte-order mark and every "trace_type:" taken out, the rest compared exactly, blanks
// counting), else by the path's ending.
TraceFileKind traceFileKind(const QByteArray& firstLine, const QString& path);

// The longest first line looked at: a longer one names no type.
constexpr qint64 kTraceFirstLineLimit = 4096;

// Reads the first line of the file at `path` (at most kTraceFirstLineLimit bytes, so a binary
// file without line breaks is not read whole) and decides. False when the file cannot be
// opened for reading or is no regular file (a pipe or a device would block the read).
bool readTraceFileKind(const QString& path, TraceFileKind* kind);
