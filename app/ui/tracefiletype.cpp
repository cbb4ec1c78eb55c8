#include "tracefiletype.h"

#include <QFile>

E_ANALISIS_TYPE traceTypeFromFirstLine(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    line.remove(QStringLiteral("trace_type:"), Qt::CaseSensitive);
    if (line == QLatin1String("CONTOUR"))
        return AT_CONTOUR;
    if (line == QLatin1String("CONTOURPROF") || line == QLatin1String("CNTPROF"))
        return AT_CONTOUR_PROFILE;
    if (line == QLatin1String("PROFILE"))
        return AT_PROFILE;
    if (line == QLatin1String("ADDITIONAL_TRACE"))
        return AT_ADDITIONAL_TRACE;
    return AT_CONTOUR;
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
