#pragma once

#include <QString>
#include <QStringList>

// pandoc's arguments for converting `input` into `output`: input, "-o", output, then
// "--reference-doc" and the document only when one is given, then "--css",
// "reports/style.css", "-s".
QStringList pandocArguments(const QString& input, const QString& output, const QString& referenceDoc);

// How a conversion failed.
struct ConversionFailure {
    bool notStarted = false; // the program could not be started (not installed, not runnable)
    QString reason;          // a short Russian phrase: what went wrong, with the program's own words
};

// Runs `program` (looked up on PATH) with `arguments` and blocks until it has ended, waiting
// in steps of 30 s without an overall limit. True when it started, ended normally and
// returned 0; a program that cannot start is a failure, not a wait. On failure `failure` (when
// given) says why: not started, ended by a signal, or its exit code with the last line it wrote
// to its error output.
bool runConversion(const QString& program, const QStringList& arguments,
                   ConversionFailure* failure = nullptr);
