#pragma once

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

// Renders the Markdown template at `templatePath` with `data` (to which the pictures are added
// as Base64 PNG strings under "imgs"), writes the text to `outputPath` and has pandoc convert
// it there, with `referenceDocPath` when not empty. Tells the operator the outcome in a message
// box and logs failures. GUI thread only; blocks until pandoc has ended.
void generateReport(QWidget* parent, const QString& templatePath, const QString& outputPath,
                    const QString& referenceDocPath, const QList<QPixmap>& pictures, nlohmann::json& data);
