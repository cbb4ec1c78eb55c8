#include "reportsaving.h"

#include "desktopintegration.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace
{

ReportPrompts defaultPrompts()
{
    ReportPrompts p;
    p.askSaveFileName = [](QWidget* parent, const QString& caption, const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, caption, proposed);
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
    static ReportPrompts prompts = defaultPrompts();
    return prompts;
}

void resetReportPrompts()
{
    reportPrompts() = defaultPrompts();
}

void openWrittenReport(QWidget* parent, const QString& path)
{
    if (openWithDesktop(path))
        return;
    reportPrompts().inform(parent, QStringLiteral("Отчёт"),
                           QStringLiteral("Не удалось открыть отчёт: нет программы для просмотра.\nОтчёт записан в файл:\n")
                               + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void warnNoTracesForReport(QWidget* parent)
{
    reportPrompts().warn(parent, QStringLiteral("Ошибка печати отчёта"), QStringLiteral("Нет трасс для сохранения отчёта"));
}
