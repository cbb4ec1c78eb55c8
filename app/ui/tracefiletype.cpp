#include "tracefiletype.h"

#include "tracetextformat.h"

#include <QFile>

E_ANALISIS_TYPE traceTypeFromFirstLine(QString line)
{
    // The same rule as the file source that then reads the file.
    const int type = TraceTextFormat::typeOfFirstLine(line.toUtf8());
    return type < 0 ? AT_CONTOUR : E_ANALISIS_TYPE(type);
}

bool readTraceFileType(const QString& path, E_ANALISIS_TYPE* type)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A binary file may hold no line break for a long way: read a bounded first line.
    const QByteArray first = file.readLine(4096);
    *type = traceTypeFromFirstLine(QString::fromUtf8(first));
    return true;
}
