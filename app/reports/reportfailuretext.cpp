/*
 * Builds the Russian sentence an operator reads when a report could not be made from its template.
 * It names where the fault is and picks one of four wordings by whether an engine error is given,
 * by its kind and by its line. The same note about the log ends each one.
 */
#include "reportfailuretext.h"

#include "templateerror.h"

#include <QDir>

namespace
{

QString quoted(const QString& path)
{
    return QStringLiteral("«") + QDir::toNativeSeparators(path) + QStringLiteral("»");
}

} // namespace

QString templateFailureText(const QString& templatePath, const ReportTemplate::TemplateError* error)
{
    using ReportTemplate::TemplateError;
    const QString details = QStringLiteral(" Подробности записаны в журнал.");
    if (!error)
        return QStringLiteral("Отчёт не составлен: данные отчёта не подходят к шаблону %1.")
                   .arg(quoted(templatePath)) +
               details;
    const QString included = QString::fromStdString(error->file());
    QString where = quoted(templatePath);
    // Comparing cleaned paths makes "./a.md" and "a.md" the same file, so a fault in the main
    // template is not named as its own include.
    if (!included.isEmpty() && QDir::cleanPath(included) != QDir::cleanPath(templatePath))
        where = quoted(included) + QStringLiteral(" (включён в шаблон ") + quoted(templatePath) +
                QLatin1Char(')');
    if (error->kind() == TemplateError::Kind::File)
        return QStringLiteral("Отчёт не составлен: не удалось прочитать шаблон отчёта %1.").arg(where) +
               details;
    const std::size_t line = error->location().line;
    if (line == 0)
        return QStringLiteral("Отчёт не составлен: ошибка в шаблоне отчёта %1.").arg(where) + details;
    return QStringLiteral("Отчёт не составлен: ошибка в шаблоне отчёта %1, строка %2.").arg(where).arg(line) +
           details;
}
