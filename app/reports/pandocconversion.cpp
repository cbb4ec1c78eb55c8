#include "pandocconversion.h"

#include <QDebug>
#include <QProcess>

QStringList pandocArguments(const QString& input, const QString& output, const QString& referenceDoc)
{
    QStringList arguments{input, QStringLiteral("-o"), output};
    if (!referenceDoc.isEmpty())
        arguments << QStringLiteral("--reference-doc") << referenceDoc;
    arguments << QStringLiteral("--css") << QStringLiteral("reports/style.css") << QStringLiteral("-s");
    return arguments;
}

bool runConversion(const QString& program, const QStringList& arguments, ConversionFailure* failure)
{
    QProcess process;
    process.start(program, arguments);
    // A start that takes long (a busy machine) is still a start: only a failed one is refused.
    while (process.state() == QProcess::Starting)
        process.waitForStarted(30000);
    if (process.state() != QProcess::Running && process.error() == QProcess::FailedToStart) {
        if (failure) {
            failure->notStarted = true;
            failure->reason = QStringLiteral("программа %1 не запускается").arg(program);
        }
        return false;
    }
    // Ends as soon as the process no longer runs, however waitForFinished() returned.
    while (process.state() != QProcess::NotRunning)
        process.waitForFinished(30000);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!errors.isEmpty())
        qDebug() << program << errors;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (failure) {
        failure->notStarted = false;
        if (process.exitStatus() != QProcess::NormalExit) {
            failure->reason = QStringLiteral("программа %1 завершилась аварийно").arg(program);
        } else {
            failure->reason =
                QStringLiteral("программа %1 завершилась с кодом %2").arg(program).arg(process.exitCode());
        }
        // Its own last word says what it could not do.
        const QString last = errors.section(QLatin1Char('\n'), -1).trimmed();
        if (!last.isEmpty())
            failure->reason += QStringLiteral(": ") + last;
    }
    return false;
}
