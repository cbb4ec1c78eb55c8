#include "reportgenerator.h"

#include "logger.h"
#include "pandocconversion.h"
#include "reportpictures.h"
#include "templateengine.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>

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

void tell(QWidget* parent, ReportMessage::Kind kind, const QString& title, const QString& text)
{
    messageHandler()(parent, ReportMessage{kind, title, text});
}

void tellGenerationError(QWidget* parent, const char* what, const QString& templatePath)
{
    const QString message = QString::fromUtf8(what);
    qDebug().noquote() << message;
    tell(parent, ReportMessage::Kind::Warning, QStringLiteral("Ошибка"),
         QStringLiteral("Что-то пошло не так при генерации отчета. Что именно:\n") + message +
             QStringLiteral("\n Проверьте шаблон отчета ") + templatePath);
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

void writeFile(QFile& file, const std::string& text)
{
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
}

} // namespace

ReportMessageHandler setReportMessageHandler(ReportMessageHandler handler)
{
    ReportMessageHandler previous = messageHandler();
    messageHandler() = handler ? std::move(handler) : ReportMessageHandler(showMessageBox);
    return previous;
}

void generateReport(QWidget* parent, const QString& templatePath, const QString& outputPath,
                    const QString& referenceDocPath, const QList<QPixmap>& pictures, nlohmann::json& data)
{
    // Lives until the call returns and is removed then, whatever happened.
    QTemporaryFile protocol(QStringLiteral("Протокол"));

    try {
        const std::string templateText = readTemplate(templatePath);

        appendReportPictures(data, pictures);

        ReportTemplate::TemplateEngine engine("./");
        engine.setLineStatement("#!#!");
        const std::string rendered = engine.render(templateText, data);

        if (!protocol.open())
            throw std::runtime_error("cannot create the temporary file in the current directory");
        writeFile(protocol, rendered);

        QFile output(outputPath);
        if (output.open(QIODevice::WriteOnly | QIODevice::Truncate))
            writeFile(output, rendered);

        const QStringList arguments =
            pandocArguments(QFileInfo(protocol.fileName()).absoluteFilePath(), outputPath, referenceDocPath);
        qDebug() << arguments;

        if (!runConversion(QStringLiteral("pandoc"), arguments)) {
            tell(parent, ReportMessage::Kind::Warning, QStringLiteral("Ошибка"),
                 QStringLiteral(
                     "Что-то пошло не так при конвертации отчета\nПроверьте, что установлен pandoc "));
            return;
        }
    } catch (const ReportTemplate::TemplateError& e) {
        logger.log(LogLevel::CRITICAL, std::string("Error in inja: шаблон отчёта не обработан: ") + e.what());
        tellGenerationError(parent, e.what(), templatePath);
        return;
    } catch (const std::exception& e) {
        logger.log(LogLevel::CRITICAL, std::string("Error std: отчёт не создан: ") + e.what());
        tellGenerationError(parent, e.what(), templatePath);
        return;
    } catch (...) {
        logger.log(LogLevel::CRITICAL, "Error in constructor: отчёт не создан: неизвестная ошибка");
        return;
    }

    protocol.remove();
    tell(parent, ReportMessage::Kind::Information, QStringLiteral("Отчет сохранен"),
         QStringLiteral("Отчёт сохранён успешно!"));
}
