#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

class AbstractTrace;

// What the profile window decides about a trace's processing and files, as plain functions
// that need no window.

// The state of the profile window's processing controls.
struct ProcessingControls {
    bool median = false;
    int medianWindow = 3;        // points
    bool threadAngle = false;
    double threadAngleDeg = 0.0; // degrees
    int profileMode = 0;         // 0 primary, 1 roughness, 2 waviness
};

// One whole-trace step of a processing chain.
struct ProcessingStep {
    enum Kind { Median, ThreadAngle, Roughness, Waviness, YZero };
    Kind kind;
    double value = 0.0; // median window, angle in degrees or cut-off in µm; 0 for YZero
    bool operator==(const ProcessingStep& o) const { return kind == o.kind && value == o.value; }
};

// The whole-trace chain of a trace of `traceType` (E_ANALISIS_TYPE) for the controls, in the
// order the steps run: median, thread-angle compensation, then for profile and additional
// traces the roughness or waviness filter with `cutoff` (µm) and the zeroing. The same order
// is used when a trace is made and when its chain is rebuilt, so rebuilding with unchanged
// controls gives the same points. A cut-off of 0 or less (no valid cut-off) gives no filter.
QVector<ProcessingStep> processingChain(int traceType, const ProcessingControls& controls, double cutoff);

// Replaces the trace's whole-trace steps by `chain` (the trace owns the new steps). The caller
// makes sure no task runs the old chain at the same time.
void installProcessingChain(AbstractTrace* trace, const QVector<ProcessingStep>& chain);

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

// Whether the visible traces can go to measurement together.
enum class HandOver { NoTrace, NoneVisible, MixedTypes, Ok };
// `traceCount`: traces with plot objects; `visibleTypes`: the types of the visible ones in
// ascending id.
HandOver checkHandOver(int traceCount, const QVector<int>& visibleTypes);

// The points a curve shows while a long trace is read: up to `maxPoints` points as they are;
// beyond that, for each of maxPoints / 2 equal runs of points its lowest and its highest point
// in their order, so the outline and every spike stay visible. The trace's own points are
// shown whole when its read has finished.
void readPreview(const QVector<double>& keys, const QVector<double>& values, int maxPoints, QVector<double>& outKeys,
                 QVector<double>& outValues);
