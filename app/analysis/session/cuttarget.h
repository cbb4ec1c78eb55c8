#pragma once

#include <QVector>

// A visible curve under a cut's x range: its trace and the extent of its heights over the range.
struct CutCandidate {
    int id = -1;
    double low = 0.0;
    double high = 0.0;
};

// Which trace a cut over one x range lands on. `candidates`: the visible traces with at least two
// points in the range, each with the extent of its heights there; `picked`: the trace whose curve
// the plot picked for the range (one of overlapping curves, by chance); `selected`: the trace
// selected in the trace list. The curves under the range are those whose heights overlap the
// picked curve's there; the selected trace is cut when it is one of them, the picked one
// otherwise. -1 when nothing was picked.
int cutTarget(const QVector<CutCandidate>& candidates, int picked, int selected);
