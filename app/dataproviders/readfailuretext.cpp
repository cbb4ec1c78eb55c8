/*
 * Builds the Russian sentences reported when a trace file cannot be read. Each one names the file
 * in «» quotes.
 */
#include "readfailuretext.h"

#include "trace130format.h"

#include <QDir>

namespace ReadFailureText
{

namespace
{

QString quoted(const QString& path)
{
    // The path is shown with the platform's separators: on Windows, "C:/a/b.txt" becomes
    // "C:\a\b.txt".
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

} // namespace

QString cantOpen(const QString& path)
{
    return QStringLiteral("Не удалось открыть файл %1: его нет, это папка или нет прав на чтение.").arg(quoted(path));
}

QString empty(const QString& path)
{
    return QStringLiteral("Файл %1 пуст: в нём нет ни одной точки трассы.").arg(quoted(path));
}

QString notATraceFile(const QString& path)
{
    return QStringLiteral("Файл %1 не является файлом трассы: в начале файла нет ни заголовка трассы, ни "
                          "столбцов чисел.")
        .arg(quoted(path));
}

QString damagedTypeLine(const QString& path)
{
    return QStringLiteral("Заголовок файла %1 повреждён: в строке 1 не распознан тип трассы.").arg(quoted(path));
}

QString unreadableLine(const QString& path, int line)
{
    return QStringLiteral("Файл %1 повреждён: строка %2 не читается (в ней не числа).").arg(quoted(path)).arg(line);
}

QString otherTraceKind(const QString& path)
{
    return QStringLiteral("Заголовок файла %1 повреждён: он называет другой тип трассы, чем первая строка.")
        .arg(quoted(path));
}

// The size chooses the sentence. 0 bytes gives the empty-file text. Fewer bytes than
// Trace130Format::kHeaderSize gives a sentence that names both counts. Any larger size gives the
// sentence about too few points, or a step and scale that are not numbers.
QString damaged130(const QString& path, std::size_t size)
{
    if (size == 0)
        return empty(path);
    if (size < Trace130Format::kHeaderSize)
        return QStringLiteral("Файл %1 повреждён: он короче заголовка формата .130 (%2 байт из %3).")
            .arg(quoted(path))
            .arg(qulonglong(size))
            .arg(qulonglong(Trace130Format::kHeaderSize));
    return QStringLiteral("Файл %1 повреждён: в нём меньше точек, чем указано в заголовке формата .130, или шаг "
                          "и масштаб не числа.")
        .arg(quoted(path));
}

} // namespace ReadFailureText
