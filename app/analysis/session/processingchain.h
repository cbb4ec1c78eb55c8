#pragma once

#include "wholetracechain.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// What the profile window decides about a trace's processing and files, as plain functions
// that need no window. A trace's chain (`processingChain`, `installProcessingChain`, with the
// window's `ProcessingControls`) comes from wholetracechain.h, for creation and rebuild alike.

// The cut-off of the instrument panel's selector index, in µm; 0 for an index outside the table.
double cutoffForIndex(int index);

// Folder of the automatic trace copies: "<baseDir>/Профили". The window passes the current
// directory, which also holds "logs", "reports" and "settings.ini".
QString automaticTraceFolder(const QString& baseDir);
// "<folder>/<baseName>_yyyy_MM_dd_HH_mm_ss.txt" for the time `when`. Path separators in the
// base name are replaced by "_", so a part name never places the file outside the folder.
QString automaticTraceFilePath(const QString& baseDir, const QString& baseName, const QDateTime& when);
// The name a save dialog suggests: "<baseName>_yyyy_MM_dd_HH_mm_ss".
QString suggestedTraceFileName(const QString& baseName, const QDateTime& when);
// The path a trace is saved to for the name chosen in the save dialog: the system's text format
// is read from files ending in ".txt" (the open dialog shows no other text files), so ".txt" is
// appended to any other name ("Деталь" → "Деталь.txt", "Деталь.130" → "Деталь.130.txt"); a name
// ending in ".txt" (any case) stays; empty stays empty.
QString traceSavePath(const QString& chosen);
// The save dialog's filter, "Text files (*.txt)": the dialog lists the trace files already in the
// folder, so the operator sees which names are taken.
QString traceSaveFilter();
// The save dialog's caption for a trace whose file is `filePath`: that file, the one the trace
// belongs to now (after a save under a new name, the new one).
QString traceSaveCaption(const QString& filePath);

// Whether the visible traces can go to measurement together.
enum class HandOver { NoTrace, NoneVisible, MixedTypes, Ok };
// `traceCount`: traces with plot objects; `visibleTypes`: the types of the visible ones in
// ascending id.
HandOver checkHandOver(int traceCount, const QVector<int>& visibleTypes);

// The points a curve shows while a long trace is read: up to `maxPoints` points as they are;
// beyond that, for each of maxPoints / 2 equal runs of points its lowest and its highest point
// in their order, so the outline and every spike stay visible. The trace's own points are
// shown whole when its read has finished.
void readPreview(const QVector<double>& keys, const QVector<double>& values, int maxPoints,
                 QVector<double>& outKeys, QVector<double>& outValues);
