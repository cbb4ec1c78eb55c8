#pragma once

#include "tracedata.h"

#include <QVector>

class AbstractTrace;

// The whole-trace processing chain of a trace: which steps it gets and in which order. Every
// trace gets its chain from here, whether the profile window makes it, rebuilds its chain or a
// trace file brings it as a repeat measurement.

// The processing choices: the profile window's controls, or the settings for a repeat
// measurement read from a file.
struct ProcessingControls {
    bool median = false;
    int medianWindow = 3; // points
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
// traces the roughness or waviness filter with `cutoff` (µm) and the zeroing. Rebuilding with
// unchanged controls gives the same points. A cut-off of 0 or less (no valid cut-off) gives no
// filter.
QVector<ProcessingStep> processingChain(int traceType, const ProcessingControls& controls, double cutoff);

// Replaces the trace's whole-trace steps by `chain` (the trace owns the new steps). The caller
// makes sure no task runs the old chain at the same time.
void installProcessingChain(AbstractTrace* trace, const QVector<ProcessingStep>& chain);

// The chain installed on `trace`, read back from its whole-trace steps in order.
QVector<ProcessingStep> installedChain(const AbstractTrace* trace);

// A trace is processed with its own cut-off: installs the trace's chain again with `cutoff`
// (µm) in its roughness or waviness step, the other steps as they are (a cut-off of 0 or less drops the
// step). A chain without such a step (the primary profile, a contour) is left alone. Called when the trace's
// cut-off is known or changes, before its points are processed with it (a file's header read on the reader's
// task, for instance); the caller holds no view of the trace.
void setChainCutoff(AbstractTrace* trace, double cutoff);

// Runs `chain` over `data` as the trace's steps would, in order, with steps of its own: any
// thread, no trace touched.
void runProcessingChain(const QVector<ProcessingStep>& chain, TraceData& data);
