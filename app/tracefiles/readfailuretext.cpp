/*
 * Builds the Russian failure sentences that name a trace file. Each function fills a fixed
 * template with QString::arg and quotes the path through quoted(). None of them reads the file:
 * line numbers, counts and sizes come from the caller. damaged130 picks one of three texts by the
 * byte count alone.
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
    // The path is shown between guillemets, with the platform's own separators.
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

} // namespace

QString cantOpen(const QString& path)
{
    return QStringLiteral("Не удалось открыть файл %1: его нет, это папка или нет прав на чтение.")
        .arg(quoted(path));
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
    return QStringLiteral("Заголовок файла %1 повреждён: в строке 1 не распознан тип трассы.")
        .arg(quoted(path));
}

QString unreadableLine(const QString& path, int line)
{
    return QStringLiteral("Файл %1 повреждён: строка %2 не читается (в ней не числа).")
        .arg(quoted(path))
        .arg(line);
}

QString unreadableRow(const QString& path, int line, TraceTextFormat::RowFault fault)
{
    QString why;
    switch (fault) {
    case TraceTextFormat::RowFault::DecimalComma:
        why = QStringLiteral("десятичная запятая вместо точки");
        break;
    case TraceTextFormat::RowFault::TooLarge:
        why = QStringLiteral("в ней число, слишком большое для программы");
        break;
    case TraceTextFormat::RowFault::FewValues:
        why = QStringLiteral("в ней меньше чисел, чем столбцов у трассы");
        break;
    // None falls in with NotANumber, so a caller that passes no fault still gets the plain reason.
    case TraceTextFormat::RowFault::None:
    case TraceTextFormat::RowFault::NotANumber:
        why = QStringLiteral("в ней не числа");
        break;
    }
    // Each arg fills the lowest-numbered marker left: %1 the quoted path, %2 the line, %3 the
    // reason.
    return QStringLiteral("Файл %1 повреждён: строка %2 не читается (%3).")
        .arg(quoted(path))
        .arg(line)
        .arg(why);
}

QString badCount(const QString& path, int line, const QString& key, const QString& value)
{
    // Any key other than addittional_trace_count, spelled as the files spell it, is named as a
    // count of points.
    const QString what = key == QLatin1String("addittional_trace_count") ? QStringLiteral("число доп. трасс")
                                                                         : QStringLiteral("число точек");
    // .arg(what, value) fills %3 and %4 in one pass, so the header text in value is not searched
    // again for markers.
    return QStringLiteral("Заголовок файла %1 повреждён: в строке %2 %3 «%4» — не целое число от 0.")
        .arg(quoted(path))
        .arg(line)
        .arg(what, value);
}

QString noRows(const QString& path, int line)
{
    return QStringLiteral("Файл %1 повреждён: после заголовка (строка %2) нет ни одной точки.")
        .arg(quoted(path))
        .arg(line);
}

QString fewerRows(const QString& path, int line, qint64 found, qint64 announced)
{
    // After the path the arguments go found, announced, line: a section with 40 of 100 points
    // whose last line is 57 reads (40 из 100) … после строки 57.
    return QStringLiteral("Файл %1 повреждён: в нём меньше точек, чем указано в заголовке (%2 из %3): после "
                          "строки %4 точек нет.")
        .arg(quoted(path))
        .arg(found)
        .arg(announced)
        .arg(line);
}

QString fewerSections(const QString& path, int line, qint64 found, qint64 announced)
{
    return QStringLiteral(
               "Файл %1 повреждён: в нём меньше повторных измерений, чем указано в заголовке (%2 из "
               "%3): файл кончается на строке %4.")
        .arg(quoted(path))
        .arg(found)
        .arg(announced)
        .arg(line);
}

QString cutRepeatHeader(const QString& path, int line, qint64 repeat)
{
    return QStringLiteral("Файл %1 повреждён: заголовок повторного измерения %2 оборван в строке %3, в нём "
                          "нет числа точек.")
        .arg(quoted(path))
        .arg(repeat)
        .arg(line);
}

QString otherTraceKind(const QString& path)
{
    return QStringLiteral("Заголовок файла %1 повреждён: он называет другой тип трассы, чем первая строка.")
        .arg(quoted(path));
}

QString damaged130(const QString& path, std::size_t size)
{
    // Zero bytes is reported as an empty file, not as a header cut short.
    if (size == 0)
        return empty(path);
    // Sizes are passed as qulonglong so the whole size_t range prints; a 300-byte file reads (300
    // байт из 700).
    if (size < Trace130Format::kHeaderSize)
        return QStringLiteral("Файл %1 повреждён: он короче заголовка формата .130 (%2 байт из %3).")
            .arg(quoted(path))
            .arg(qulonglong(size))
            .arg(qulonglong(Trace130Format::kHeaderSize));
    // The file holds a whole header, so parse refused it for too few samples, or for a step, scale
    // or derived x or height that is not finite. This one text covers all those cases.
    return QStringLiteral(
               "Файл %1 повреждён: в нём меньше точек, чем указано в заголовке формата .130, или шаг "
               "и масштаб не числа.")
        .arg(quoted(path));
}

} // namespace ReadFailureText
