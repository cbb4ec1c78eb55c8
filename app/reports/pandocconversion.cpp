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

bool runConversion(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    // Ends as soon as the process no longer runs, however waitForFinished() returned.
    while (process.state() != QProcess::NotRunning)
        process.waitForFinished(30000);
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        qDebug() << program << QString::fromLocal8Bit(errors);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
