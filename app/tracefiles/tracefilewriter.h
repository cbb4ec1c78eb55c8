#pragma once

#include "tracedata.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class AbstractTrace;

// The header lines of one section of a trace text file, each ending with "\n": "trace_type",
// then "speed" and "filter" for a profile trace (types 2, 3) or the contour calibration keys
// for a contour trace (types 0, 1), then "controler_name" and "creation_date". Numbers are
// written with 6 significant digits; a line break inside a value is written as a blank.
QString traceHeaderText(const AbstractTrace* trace);

// Appends `rows` rows of `columns` values each ("v\t" per value, then "\n"), every value as
// the shortest text that reads back to the same double; a column the data lacks is written 0.
void appendTraceRows(QByteArray& out, const TraceData& data, int columns, int from, int rows);

// What a trace's file is to hold, taken from the trace at one moment: the header lines and the
// raw columns of the trace and, for a main profile trace, of each repeat. The columns share the
// trace's memory until the trace changes them, so taking an image is cheap, and it can be
// written on another thread while the trace goes on changing (or is deleted).
struct TraceFileImage {
    struct Section {
        int traceId = -1;
        QString header; // traceHeaderText of that trace
        TraceData raw;
    };
    QVector<Section> sections;    // the trace first, then its repeats
    int columns = 0;              // values per row, the trace's column count
    bool withRepeatCount = false; // a main profile trace: "addittional_trace_count" is written
};

// The image of `trace` (with a main profile trace's repeats), each trace read under its lock.
TraceFileImage traceFileImage(const AbstractTrace* trace);

// Writes `image` to `path` through a temporary file beside it that replaces `path` only when
// everything was written, so a failed write leaves an existing file as it was. A file that
// nobody may write (no write permission bit) is refused even where the process could replace
// it (the superuser). On failure returns false and, with `reason`, says why in a short Russian
// phrase (a missing folder, a file where a folder should be, a write-protected file, no right
// to write, a full disk). Any thread.
bool writeTraceFile(const QString& path, const TraceFileImage& image, QString* reason = nullptr);

// writeTraceFile(path, traceFileImage(trace)): the trace as it is now. Returns false when
// anything failed.
bool saveTraceToFile(QString path, const AbstractTrace* trace);
