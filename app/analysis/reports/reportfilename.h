#pragma once

#include <QDateTime>
#include <QString>

// A name taken from an operator's text (part name, default trace file name) made safe to use
// as one file name: path separators, control characters and characters the desktop file
// systems refuse become "_", ".." cannot remain, leading dots and blanks and trailing dots and
// blanks go; an empty result becomes `fallback`.
QString sanitizeFileName(const QString& name, const QString& fallback = QStringLiteral("Отчёт"));

// The report name proposed to the operator: the sanitised base followed by the time as
// "_yyyy_MM_dd_HH_mm_ss".
QString proposedReportName(const QString& base, const QDateTime& now);

// The report file for the operator's choice: ".html" appended unless the name already ends
// with it (in any case), so "x.html" stays "x.html".
QString reportOutputPath(const QString& chosen);
