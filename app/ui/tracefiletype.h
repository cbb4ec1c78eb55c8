#pragma once

#include "constants.h"
#include "tracefilekind.h"

#include <QString>

// The trace type a trace file is opened as, from its first line: the file source's own decision
// (traceFileKind). A line naming no type (the first line of a ".130" file or of plain numeric
// columns, an empty line, other spellings) is a contour trace, the three-column trace those
// readers fill.
E_ANALISIS_TYPE traceTypeFromFirstLine(QString line);

// Reads the first line of the file at `path` once and decides its kind (readTraceFileKind):
// the type in `type`, the whole kind in `kind` for the file source. False, with nothing read,
// for an empty path (no file chosen: `error` stays empty) and for a path that is missing,
// unreadable or no regular file (a pipe or a device, whose read would block the window):
// `error` then holds the message for the operator.
bool readTraceFileType(const QString& path, E_ANALISIS_TYPE* type, QString* error = nullptr,
                       TraceFileKind* kind = nullptr);
