#pragma once

#include "tracedata.h"

#include <QByteArray>
#include <QString>

class AbstractTrace;

// The header lines of one section of a trace text file, each ending with "\n": "trace_type",
// then "speed" and "filter" for a profile trace (types 2, 3) or the contour calibration keys
// for a contour trace (types 0, 1), then "controler_name" and "creation_date". Numbers are
// written with 6 significant digits; a line break inside a value is written as a blank.
QString traceHeaderText(AbstractTrace* trace);

// Appends `rows` rows of `columns` values each ("v\t" per value, then "\n"), every value as
// the shortest text that reads back to the same double; a column the data lacks is written 0.
void appendTraceRows(QByteArray& out, const TraceData& data, int columns, int from, int rows);

// Writes the trace (and a profile trace's repeat measurements) to `path`. The file is written
// to a temporary file beside it and moved over `path` only when everything was written, so a
// failed save leaves an existing file untouched. Returns false when anything failed.
bool saveTraceToFile(QString path, AbstractTrace* trace);
