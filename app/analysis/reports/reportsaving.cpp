/*
 * Saves a contour report. The operator chooses a path, the report is generated and opened with the
 * desktop, and the outcome reaches the operator as one message. All questions and boxes go through
 * reportPrompts, a single static set of replaceable functions. Tests may change this set, and
 * resetReportPrompts restores the defaults.
 */
#include "reportsaving.h"

#include "desktopintegration.h"
#include "filedialogs.h"
#include "reportfilename.h"
#include "reportgenerator.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace
{

ReportPrompts defaultPrompts()
{
    ReportPrompts p;
    p.askSaveFileName = [](QWidget* parent, const QString& caption, const QString& proposed) {
        // The dialog does not confirm overwriting here. askReportPath asks itself, after adding
        // the .html suffix, which the dialog never sees.
        return FileDialogs::saveFileName(parent, caption, proposed, QString(),
                                         QFileDialog::DontConfirmOverwrite);
    };
    p.ask = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    p.warn = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    };
    p.inform = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    };
    return p;
}

} // namespace

ReportPrompts& reportPrompts()
{
    // Built once, on first use. Any later assignment stays in effect until resetReportPrompts.
    static ReportPrompts prompts = defaultPrompts();
    return prompts;
}

void resetReportPrompts()
{
    reportPrompts() = defaultPrompts();
}

QString askReportPath(QWidget* parent, const QString& proposed)
{
    QString offered = proposed;
    // Loops until the operator cancels, picks a free name or agrees to replace. Declining offers
    // the dialog again, pre-filled with the suffixed name.
    for (;;) {
        const QString chosen =
            reportPrompts().askSaveFileName(parent, QStringLiteral("Сохранить отчет"), offered);
        if (chosen.isEmpty())
            return QString();
        const QString file = reportOutputPath(chosen);
        const QFileInfo info(file);
        // QFileInfo::exists follows links, so a dangling symlink reports false. isSymLink still
        // counts it as taken.
        if (!info.exists() && !info.isSymLink())
            return file;
        if (reportPrompts().ask(parent, QStringLiteral("Сохранить отчет"),
                                QStringLiteral("Файл «%1» уже существует.\nЗаменить его?")
                                    .arg(QDir::toNativeSeparators(info.absoluteFilePath()))))
            return file;
        offered = file;
    }
}

namespace
{

QString notOpenedText(const QString& path)
{
    return QStringLiteral("Не удалось открыть отчёт: нет программы для просмотра.\nОтчёт записан в файл:\n") +
           QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool writeReport(QWidget* parent, const QString& file, const QString& templatePath,
                 const QString& referenceDoc, const QList<QPixmap>& pictures, nlohmann::json data)
{
    // One message for the operator: the outcome, and where a written report could not be opened,
    // that too in the same box, not a second one right after it.
    QList<ReportMessage> messages;
    // Messages from generateReport are collected instead of shown. The previous handler is kept in
    // shown and restored straight after, so it alone shows the final message.
    const ReportMessageHandler shown =
        setReportMessageHandler([&messages](QWidget*, const ReportMessage& m) { messages << m; });
    const bool written = generateReport(parent, templatePath, file, referenceDoc, pictures, data);
    setReportMessageHandler(shown);
    // Only the first collected message is used. With none, the text starts empty.
    ReportMessage message = messages.value(0);
    // The desktop opener is tried only for a written report. Its failure is appended to the same
    // message on a new line.
    if (written && !openWithDesktop(file))
        message.text += (message.text.isEmpty() ? QString() : QStringLiteral("\n")) + notOpenedText(file);
    if (!message.text.isEmpty())
        shown(parent, message);
    return written;
}

void warnNoTracesForReport(QWidget* parent)
{
    reportPrompts().warn(parent, QStringLiteral("Ошибка печати отчёта"),
                         QStringLiteral("Нет трасс для сохранения отчёта"));
}
