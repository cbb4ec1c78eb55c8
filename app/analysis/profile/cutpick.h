#pragma once

#include <QMap>

class TraceGraphsHolder;

// The plot picks one curve for a cut's range (the nearest to the drag's start; of identical
// curves, the first). When the trace selected in the list, `selectedId`, has a visible curve
// under that range overlapping the picked one (cutTarget), the range moves onto the selected
// trace's curve, as its points over the same x range; otherwise nothing changes.
void moveCutToSelectedTrace(const QMap<int, TraceGraphsHolder*>& holders, int selectedId);
