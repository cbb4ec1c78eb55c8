#include "reportgenerator.h"

#include "logger.h"
#include "pandocconversion.h"
#include "reportfailuretext.h"
#include "reportpictures.h"
#include "templateengine.h"
#include "threadhandoff.h"
#include "writefailuretext.h"

#include <QApplication>
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace
{

void showMessageBox(QWidget* parent, const ReportMessage& message)
{
    if (message.kind == ReportMessage::Kind::Warning)
        QMessageBox::warning(parent, message.title, message.text, QMessageBox::Ok);
    else
        QMessageBox::information(parent, message.title, message.text, QMessageBox::Ok);
}

ReportMessageHandler& messageHandler()
{
    static ReportMessageHandler handler = showMessageBox;
    return handler;
}

ReportMessage warning(const QString& text)
{
    return ReportMessage{ReportMessage::Kind::Warning, QStringLiteral("Ошибка"), text};
}

// The operator's sentence; the engine's English detail goes to the log and the debug stream.
ReportMessage generationError(const char* what, const QString& templatePath,
                              const ReportTemplate::TemplateError* error)
{
    qDebug().noquote() << QString::fromUtf8(what);
    return warning(templateFailureText(templatePath, error));
}

std::string readTemplate(const QString& templatePath)
{
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportTemplate::TemplateError(ReportTemplate::TemplateError::Kind::File,
                                            "failed accessing file at '" + templatePath.toStdString() + "'");
    const QByteArray bytes = file.readAll();
    file.close();
    return bytes.toStdString();
}

// A name beside `path`, with its suffix (pandoc chooses the output format by it), that no file
// has yet.
QString besideName(const QString& path)
{
    static QAtomicInteger<int> counter;
    const QFileInfo target(path);
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    for (;;) {
        const QString name = target.dir().filePath(QStringLiteral(".%1.%2-%3.part%4")
                                                       .arg(target.completeBaseName())
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(counter.fetchAndAddRelaxed(1))
                                                       .arg(suffix));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Why a file at `path` could not be written: the system's reason, else what its file system says.
QString writeReason(const QString& path, int error)
{
    const QString reason = WriteFailureText::systemReason(error);
    return reason.isEmpty() ? WriteFailureText::fileSystemReason(QFileInfo(path).absolutePath()) : reason;
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Отчёт не записан в файл «%1»%2")
        .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

QString writeFailure(const QString& path, int error)
{
    return writeFailure(path, writeReason(path, error));
}

// The conversion's failure as the operator reads it: a converter that cannot be started is
// probably not installed; one that ran says what it could not do.
QString conversionFailure(const ConversionFailure& failure)
{
    if (failure.notStarted)
        return QStringLiteral(
            "Что-то пошло не так при конвертации отчета\nПроверьте, что установлен pandoc ");
    return QStringLiteral("Что-то пошло не так при конвертации отчета\n") + failure.reason;
}

// Whether a new file can be made at `path` (it is made, empty, and pandoc then writes it): a
// folder that cannot be written is named as such, not taken for a missing converter. Empty when
// it can, else why not.
QString cannotWrite(const QString& path)
{
    QFile probe(path);
    errno = 0;
    if (probe.open(QIODevice::WriteOnly))
        return QString();
    const QString reason = writeReason(path, errno);
    return reason.isEmpty() ? QStringLiteral("файл не создаётся") : reason;
}

} // namespace

ReportMessageHandler setReportMessageHandler(ReportMessageHandler handler)
{
    ReportMessageHandler previous = messageHandler();
    messageHandler() = handler ? std::move(handler) : ReportMessageHandler(showMessageBox);
    return previous;
}

ReportOutcome makeReport(ReportJob job)
{
    ReportOutcome out;
    // Lives until the call returns and is removed then, whatever happened.
    QTemporaryFile protocol(QStringLiteral("Протокол"));
    try {
        const std::string templateText = readTemplate(job.templatePath);
        appendReportImages(job.data, job.pictures);
        out.data = job.data;

        ReportTemplate::TemplateEngine engine("./");
        engine.setLineStatement("#!#!");
        const std::string rendered = engine.render(templateText, job.data);

        if (!protocol.open())
            throw std::runtime_error("cannot create the temporary file in the current directory");
        errno = 0;
        if (protocol.write(rendered.data(), qint64(rendered.size())) != qint64(rendered.size()) ||
            !protocol.flush()) {
            const int error = errno;
            logger.log(LogLevel::ERROR, "Report text not written: " + protocol.fileName().toStdString());
            out.message = warning(writeFailure(protocol.fileName(), error));
            return out;
        }
        protocol.close();

        const QString converted = besideName(job.outputPath);
        const QString unwritable = cannotWrite(converted);
        if (!unwritable.isEmpty()) {
            logger.log(LogLevel::ERROR,
                       ("Report conversion failed: " + job.outputPath + QStringLiteral(": ") + unwritable)
                           .toStdString());
            out.message = warning(writeFailure(job.outputPath, unwritable));
            return out;
        }
        const QStringList arguments = pandocArguments(QFileInfo(protocol.fileName()).absoluteFilePath(),
                                                      converted, job.referenceDocPath);
        qDebug() << arguments;
        ConversionFailure failure;
        if (!runConversion(QStringLiteral("pandoc"), arguments, &failure)) {
            QFile::remove(converted);
            logger.log(LogLevel::ERROR,
                       ("Report conversion failed: " + job.outputPath + QStringLiteral(": ") + failure.reason)
                           .toStdString());
            out.message = warning(conversionFailure(failure));
            return out;
        }
        // One step: the old report, if any, until here; the new one from here.
        if (std::rename(QFile::encodeName(converted).constData(),
                        QFile::encodeName(job.outputPath).constData()) != 0) {
            const int error = errno;
            QFile::remove(converted);
            logger.log(LogLevel::ERROR, "Report not put in place: " + job.outputPath.toStdString());
            out.message = warning(writeFailure(job.outputPath, error));
            return out;
        }
    } catch (const ReportTemplate::TemplateError& e) {
        logger.log(LogLevel::CRITICAL, std::string("Error in inja: шаблон отчёта не обработан: ") + e.what());
        out.message = generationError(e.what(), job.templatePath, &e);
        return out;
    } catch (const std::exception& e) {
        logger.log(LogLevel::CRITICAL, std::string("Error std: отчёт не создан: ") + e.what());
        out.message = generationError(e.what(), job.templatePath, nullptr);
        return out;
    } catch (...) {
        logger.log(LogLevel::CRITICAL, "Error in constructor: отчёт не создан: неизвестная ошибка");
        out.message = warning(QStringLiteral("Что-то пошло не так при генерации отчета."));
        return out;
    }
    out.ok = true;
    out.message = ReportMessage{ReportMessage::Kind::Information, QStringLiteral("Отчет сохранен"),
                                QStringLiteral("Отчёт сохранён успешно!")};
    return out;
}

bool generateReport(QWidget* parent, const QString& templatePath, const QString& outputPath,
                    const QString& referenceDocPath, const QList<QPixmap>& pictures, nlohmann::json& data)
{
    ReportJob job;
    job.templatePath = templatePath;
    job.outputPath = outputPath;
    job.referenceDocPath = referenceDocPath;
    for (const QPixmap& picture : pictures)
        job.pictures.append(picture.toImage());
    job.data = data;

    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The outcome is the task's to write and this thread's to read once the task is over; it
    // outlives the task, whichever of the two lets it go last.
    const auto result = std::make_shared<ReportOutcome>();
    QFutureWatcher<void> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(ThreadHandOff::run(QThreadPool::globalInstance(), [job, result] {
        *result = makeReport(job);
        ThreadHandOff::give(result.get());
    }));
    if (!watcher.isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    ThreadHandOff::take(result.get());
    const ReportOutcome outcome = *result;
    QApplication::restoreOverrideCursor();

    if (!outcome.data.is_null())
        data = outcome.data;
    messageHandler()(parent, outcome.message);
    return outcome.ok;
}
