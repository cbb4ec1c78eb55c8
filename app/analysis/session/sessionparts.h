#pragma once

#include "cutoffchoice.h"

#include <QString>

#include <functional>

class ChainRerun;
class ParamJobs;
class TraceFileGate;
class TraceStore;

// What the profile session asks of the window besides the file gate's questions and boxes.
struct SessionWindowPrompts {
    // The automatic cut-off choice's question "Изменение фильтра" for a cut-off (µm).
    std::function<CutoffChoice::Answer(int cutoffUm)> cutoffChange;
    // Selects cut-off `index` of the cut-off table on the instrument panel (which stores the
    // index setting and sends the cut-off to the instrument).
    std::function<void(int index)> panelCutoff;
    // The save dialog for a trace (its name as the caption), with a suggested path and the
    // dialog's file filter; empty when cancelled.
    std::function<QString(const QString& caption, const QString& suggested, const QString& filter)> savePath;
    // A box with an error that stops what the operator asked for.
    std::function<void(const QString& title, const QString& text)> critical;
};

// What the profile session's parts share: the traces, the gate of their files, the jobs away
// from the window's thread and the window's prompts. The session owns them all and outlives
// its parts; each part reaches them through these references.
struct SessionParts {
    TraceStore& store;
    TraceFileGate& gate;
    ParamJobs& paramJobs;
    ChainRerun& chainRerun;
    const SessionWindowPrompts& windowPrompts;
};
