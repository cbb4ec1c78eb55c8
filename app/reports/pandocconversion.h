#pragma once

#include <QString>
#include <QStringList>

// pandoc's arguments for converting `input` into `output`: input, "-o", output, then
// "--reference-doc" and the document only when one is given, then "--css",
// "reports/style.css", "-s".
QStringList pandocArguments(const QString& input, const QString& output, const QString& referenceDoc);

// Runs `program` (looked up on PATH) with `arguments` and blocks until it has ended, waiting
// in steps of 30 s without an overall limit. True when it started, ended normally and
// returned 0; a program that cannot start is a failure, not a wait.
bool runConversion(const QString& program, const QStringList& arguments);
