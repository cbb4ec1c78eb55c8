#pragma once

#include <QString>

namespace ReportTemplate
{
class TemplateError;
}

// What the operator reads when a report could not be made from its template: a Russian
// sentence naming the template file (the included one the fault is in, when it is another) and
// the line; the engine's own English detail goes to the log, not here. `error` is null for a
// failure that is not the template engine's (the report data not fitting the template).
QString templateFailureText(const QString& templatePath, const ReportTemplate::TemplateError* error);
