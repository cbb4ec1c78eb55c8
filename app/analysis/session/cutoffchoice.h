#pragma once

#include "profileparameters.h"

#include <QVector>

#include <functional>

// Pure steps of the automatic roughness cut-off choice (all values in micrometres).
namespace CutoffChoice
{

// The Ra to choose by: the trace's own value as the operator reads it (three decimals); 0, which
// ends the run, for a too short trace, no value, and a mean over repeat measurements.
double raOf(const ProfileParamValue& ra);

// The cut-offs of the table, as whole numbers and in table order, for which a trace of the
// given length holds two cut-offs.
QVector<int> allowedCutoffs(double length, const QVector<double>& table);

// The cut-off to propose for the standard cut-off s: s itself when allowed, else the allowed
// one nearest to s (the earlier, longer one on a tie), else `current` when none is allowed.
int proposeCutoff(int s, const QVector<int>& allowed, int current);

// Position of the cut-off in the table (compared as numbers); -1 when it is not there.
int cutoffIndex(int cutoff, const QVector<double>& table);

// The operator's answer to the question whether to change the cut-off.
struct Answer {
    bool change = false; // "Да"
    bool always = false; // "Автоматически менять фильтр": the answer holds for the next choices
};

// What one run of the choice asks of its surroundings.
struct Hooks {
    std::function<double(int cutoff)> ra;             // Ra (µm) measured with that cut-off; 0 ends the run
    std::function<int(double ra)> standard;           // the standard cut-off for an Ra
    std::function<bool(int cutoff)> approve;          // whether to change to that cut-off
    std::function<void(int index, int cutoff)> apply; // change to table entry `index`
};

// The run: starting from `current`, propose a cut-off for the Ra measured with the present one,
// change to it when approved, and repeat until a proposal was already tried (the current one
// included), Ra is 0 or a change is not approved. Returns the cut-offs tried, in order.
QVector<int> run(int current, double length, const QVector<double>& table, const Hooks& hooks);

} // namespace CutoffChoice
