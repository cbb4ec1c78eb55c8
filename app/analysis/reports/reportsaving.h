#pragma once

#include <QString>

#include <functional>

class QWidget;

// The operator questions and notes of report saving, in one place so tests can answer them.
struct ReportPrompts {
    // A save dialog (caption, proposed name, no filter); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposed)> askSaveFileName;
    // A warning box with the button OK.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    // An information box with the button OK.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> inform;
};

// The prompts in use; tests replace entries. Defaults: QFileDialog and QMessageBox.
ReportPrompts& reportPrompts();
// Restores the defaults.
void resetReportPrompts();

// Opens a written report with the desktop's default application; where the desktop has no
// opener, tells the operator where the report is.
void openWrittenReport(QWidget* parent, const QString& path);

// The no-trace warning of both windows.
void warnNoTracesForReport(QWidget* parent);
