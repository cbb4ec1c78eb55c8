#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

class QWidget;

// The operator questions and notes of report saving, in one place so tests can answer them.
struct ReportPrompts {
    // A save dialog (caption, proposed name, no filter) that does not ask itself about replacing
    // a file; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposed)> askSaveFileName;
    // A question with the buttons Yes and No (No the default); true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> ask;
    // A warning box with the button OK.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    // An information box with the button OK.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> inform;
};

// The prompts in use; tests replace entries. Defaults: QFileDialog and QMessageBox.
ReportPrompts& reportPrompts();
// Restores the defaults.
void resetReportPrompts();

// The file a report is to be written to: the operator's choice in the save dialog with ".html"
// appended (reportOutputPath); when that file exists, the operator is asked about that very file
// and "no" brings the dialog back. Empty when cancelled.
QString askReportPath(QWidget* parent, const QString& proposed);

// The one road of a report of either window, once its data and pictures are taken: the report
// is made away from the window's thread and replaces `file` only when complete
// (generateReport), and is opened with the desktop's default application only when it was
// written. The operator gets one message (generateReport's handler): the outcome, with where the
// report is when the desktop has no opener for it. True when written.
bool writeReport(QWidget* parent, const QString& file, const QString& templatePath,
                 const QString& referenceDoc, const QList<QPixmap>& pictures, nlohmann::json data);

// The no-trace warning of both windows.
void warnNoTracesForReport(QWidget* parent);
