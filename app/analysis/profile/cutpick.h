#pragma once

#include <QMap>
#include <QStringList>

class ProfileSession;
class TraceGraphs;
class TraceList;

class TraceGraphsHolder;

// The plot picks one curve for a cut's range (the nearest to the drag's start; of identical
// curves, the first). When the trace selected in the list, `selectedId`, has a visible curve
// under that range overlapping the picked one (cutTarget), the range moves onto the selected
// trace's curve, as its points over the same x range; otherwise nothing changes.
void moveCutToSelectedTrace(const QMap<int, TraceGraphsHolder*>& holders, int selectedId);

// The operator's cut over the curves shown: each visible curve with rows selected (and not cut
// already with another trace's group) has its trace cut by the session to those rows, its group
// along (ProfileSession::cutShown); the selections are dropped and the cut curves drawn again.
// Returns the names, as listed, of the traces of a cut group left uncut.
QStringList cutShownCurves(TraceGraphs& graphs, ProfileSession& session, const TraceList* list);
