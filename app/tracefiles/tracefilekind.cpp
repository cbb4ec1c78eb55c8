/*
 * Maps a trace file's first line to its reader and trace type. A named profile or contour type
 * selects the matching text reader and keeps that type. Anything else goes to the .130 reader or
 * to plain columns, by the ending of the path, and is read as a contour trace.
 */
#include "tracefilekind.h"

#include "filebytes.h"
#include "tracetextformat.h"

#include <QFile>

TraceFileKind traceFileKind(const QByteArray& firstLine, const QString& path)
{
    TraceFileKind kind;
    const int named = TraceTextFormat::typeOfFirstLine(firstLine);
    switch (named) {
    case AT_PROFILE:
    case AT_ADDITIONAL_TRACE:
        kind.reader = TraceFileKind::Reader::ProfileText;
        kind.traceType = E_ANALISIS_TYPE(named);
        return kind;
    case AT_CONTOUR:
    case AT_CONTOUR_PROFILE:
        kind.reader = TraceFileKind::Reader::ContourText;
        kind.traceType = E_ANALISIS_TYPE(named);
        return kind;
    default:
        break;
    }
    kind.reader = path.endsWith(QLatin1String(".130")) ? TraceFileKind::Reader::Binary130
                                                       : TraceFileKind::Reader::PlainColumns;
    kind.traceType = AT_CONTOUR;
    return kind;
}

bool readTraceFileKind(const QString& path, TraceFileKind* kind)
{
    // Checked before opening, so a pipe or device is never opened and readLine cannot block on it.
    if (!FileBytes::isRegularFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *kind = traceFileKind(file.readLine(kTraceFirstLineLimit), path);
    return true;
}
