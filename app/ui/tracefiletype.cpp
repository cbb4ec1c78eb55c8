/*
 * Decides the trace type of a trace file from its first line by delegating to the trace file kind
 * reader. It checks first that the path names an existing regular file, and fills an operator
 * message when it does not.
 */
#include "tracefiletype.h"

#include "filebytes.h"

#include <QFile>
#include <QFileInfo>

E_ANALISIS_TYPE traceTypeFromFirstLine(QString line)
{
    // The line is passed as UTF-8 with an empty path, and only the type is kept from the decided
    // kind.
    return traceFileKind(line.toUtf8(), QString()).traceType;
}

bool readTraceFileType(const QString& path, E_ANALISIS_TYPE* type, QString* error, TraceFileKind* kind)
{
    // Cleared first so a message from an earlier call never survives a success or an empty path.
    if (error)
        error->clear();
    if (path.isEmpty())
        return false;
    // A pipe or a device would block the read (and the window with it) or never end.
    if (!FileBytes::isRegularFile(path)) {
        if (error)
            *error =
                QFileInfo::exists(path)
                    ? QStringLiteral("Не удалось открыть трассу: %1 не является обычным файлом.").arg(path)
                    : QStringLiteral("Не удалось открыть трассу: файл %1 не найден.").arg(path);
        return false;
    }
    TraceFileKind decided;
    if (!readTraceFileKind(path, &decided)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть трассу: файл %1 не читается.").arg(path);
        return false;
    }
    *type = decided.traceType;
    if (kind)
        *kind = decided;
    return true;
}
