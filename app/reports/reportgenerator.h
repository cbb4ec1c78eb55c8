#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

class QWidget;

// A message generateReport shows the operator.
struct ReportMessage {
    enum class Kind { Information, Warning };
    Kind kind = Kind::Information;
    QString title;
    QString text;
};

// Shows a ReportMessage. The default opens a modal message box with the one button OK.
using ReportMessageHandler = std::function<void(QWidget* parent, const ReportMessage& message)>;

// Replaces how generateReport shows its messages and returns the previous handler; an empty
// handler restores the message boxes.
ReportMessageHandler setReportMessageHandler(ReportMessageHandler handler);

// What one report is made of, all of it copies taken on the window's thread, so the report can
// be made on another thread while the window goes on.
struct ReportJob {
    QString templatePath;
    QString outputPath;
    QString referenceDocPath; // none when empty
    QList<QImage> pictures;
    nlohmann::json data;
};

// How making a report ended: `ok` when the report is in place; `message` for the operator;
// `data` the job's data with the pictures added under "imgs".
struct ReportOutcome {
    bool ok = false;
    ReportMessage message;
    nlohmann::json data;
};

// Makes the report of `job`: renders the Markdown template with the data (the pictures added
// as Base64 PNG strings under "imgs"), writes the text to a temporary "Протокол" file of the
// current directory, has pandoc convert it into a new file beside `outputPath` and, only when
// that succeeded, puts that file in place of `outputPath` in one step (an existing report stays
// whole until then, and after any failure). Logs failures and leaves no temporary file behind.
// Any thread; shows nothing.
ReportOutcome makeReport(ReportJob job);

// makeReport for the window: the pictures are taken here, the rendering and the conversion run
// on another thread while the window's thread goes on under a busy cursor (what the report is
// made of is copied first, so nothing the window does meanwhile changes it), then the outcome
// is shown in a message box. `data` gets the pictures under "imgs". True when the report was
// written. GUI thread only.
bool generateReport(QWidget* parent, const QString& templatePath, const QString& outputPath,
                    const QString& referenceDocPath, const QList<QPixmap>& pictures, nlohmann::json& data);
