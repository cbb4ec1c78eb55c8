#include "tracefiletype.h"

#include "filebytes.h"
#include "tracetextformat.h"

#include <QFile>
#include <QFileInfo>

E_ANALISIS_TYPE traceTypeFromFirstLine(QString line)
{
    // The same rule as the file source that then reads the file.
    const int type = TraceTextFormat::typeOfFirstLine(line.toUtf8());
    return type < 0 ? AT_CONTOUR : E_ANALISIS_TYPE(type);
}

bool readTraceFileType(const QString& path, E_ANALISIS_TYPE* type, QString* error)
{
    if (error)
        error->clear();
    if (path.isEmpty())
        return false;
    // A pipe or a device would block the read (and the window with it) or never end.
    if (!FileBytes::isRegularFile(path)) {
        if (error)
            *error = QFileInfo::exists(path)
                ? QStringLiteral("Не удалось открыть трассу: %1 не является обычным файлом.").arg(path)
                : QStringLiteral("Не удалось открыть трассу: файл %1 не найден.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть трассу: файл %1 не читается.").arg(path);
        return false;
    }
    // A binary file may hold no line break for a long way: read a bounded first line.
    const QByteArray first = file.readLine(4096);
    *type = traceTypeFromFirstLine(QString::fromUtf8(first));
    return true;
}
