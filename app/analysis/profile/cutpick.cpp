/*
 * Works on profile curves from a selection drawn on the plot. moveCutToSelectedTrace moves a
 * selection from one visible curve to the trace selected in the list, matching by key range, when
 * cutTarget chooses that trace. cutShownCurves runs the session's cut for each visible curve that
 * has selected rows, refreshes the curves newly cut with it, and returns the names of the traces
 * left uncut.
 */
#include "cutpick.h"

#include "cuttarget.h"
#include "profilesession.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"
#include "tracelist.h"

#include <QTreeWidgetItem>
#include <qcustomplot.h>

#include <algorithm>
#include <limits>

namespace
{

// The first and last point index of `curve` whose key lies in [from, to] and their heights'
// extent; false with fewer than two such points.
bool pointsIn(const QCPCurve* curve, double from, double to, int& first, int& last, CutCandidate& extent)
{
    // `first` starts unset so the first point in range fills it; `last` is written only on a
    // match, so it means nothing when this returns false.
    first = -1;
    extent.low = std::numeric_limits<double>::infinity();
    extent.high = -std::numeric_limits<double>::infinity();
    int count = 0;
    const QSharedPointer<QCPCurveDataContainer> data = curve->data();
    for (int i = 0; i < data->size(); ++i) {
        const QCPCurveData* p = data->at(i);
        if (p->key < from || p->key > to)
            continue;
        if (first < 0)
            first = i;
        last = i;
        ++count;
        extent.low = std::min(extent.low, p->value);
        extent.high = std::max(extent.high, p->value);
    }
    // A single point in range makes no cut.
    return count >= 2;
}

} // namespace

void moveCutToSelectedTrace(const QMap<int, TraceGraphsHolder*>& holders, int selectedId)
{
    TraceGraphsHolder* picked = nullptr;
    for (TraceGraphsHolder* h : holders)
        if (h && h->isVisible() && h->traceCurve && !h->traceCurve->selection().isEmpty()) {
            picked = h;
            break;
        }
    TraceGraphsHolder* selected = holders.value(selectedId, nullptr);
    // Nothing moves when the selection already lies on the selected trace or that trace has no
    // visible curve.
    if (!picked || picked == selected || !selected || !selected->isVisible() || !selected->traceCurve)
        return;
    const QCPDataRange range = picked->traceCurve->selection().dataRange(0);
    const QSharedPointer<QCPCurveDataContainer> data = picked->traceCurve->data();
    // The range end is one past its last point; these checks keep both at() calls in bounds and
    // require two points.
    if (range.begin() < 0 || range.end() > data->size() || range.size() < 2)
        return;
    // Both curves are drawn in one unit: the range's keys are compared as drawn.
    const double from = data->at(range.begin())->key;
    const double to = data->at(range.end() - 1)->key;
    QVector<CutCandidate> candidates;
    int first = 0;
    int last = 0;
    for (TraceGraphsHolder* h : {picked, selected}) {
        CutCandidate c;
        c.id = h->traceId;
        if (pointsIn(h->traceCurve, from, to, first, last, c))
            candidates.append(c);
    }
    // Only when cutTarget chooses the selected trace does the selection move.
    if (cutTarget(candidates, picked->traceId, selected->traceId) != selected->traceId)
        return;
    // `first` and `last` are the selected curve's, the last one looked at.
    picked->traceCurve->setSelection(QCPDataSelection());
    // The range end is exclusive: first 10 and last 25 give [10, 26).
    selected->traceCurve->setSelection(QCPDataSelection(QCPDataRange(first, last + 1)));
}

QStringList cutShownCurves(TraceGraphs& graphs, ProfileSession& session, const TraceList* list)
{
    QSet<int> cut;
    QList<int> uncut;
    const QList<TraceGraphsHolder*> holders = graphs.holders().values();
    for (TraceGraphsHolder* h : holders) {
        const QCPDataRange rows = h && h->isVisible() ? h->selectedRows() : QCPDataRange();
        // A trace already cut along with an earlier curve is skipped, so it is not cut twice.
        if (rows.isEmpty() || cut.contains(h->traceId))
            continue;
        // The snapshot separates the ids this call adds from those added before.
        const QSet<int> before = cut;
        const QList<int> left = session.cutShown(h->traceId, rows.begin(), rows.end(), cut);
        uncut += left;
        h->dropSelection();
        // Only curves cut by this call, and not reported back as left uncut, are redrawn.
        for (int id : qAsConst(cut))
            if (!before.contains(id) && !left.contains(id))
                if (TraceGraphsHolder* shown = graphs.holder(id))
                    shown->refresh();
    }
    QStringList names;
    for (int id : qAsConst(uncut)) {
        const QTreeWidgetItem* entry = list->findEntry(id);
        // A trace without a list entry is named by its id plus one, so id 4 shows as "5".
        names << (entry ? entry->text(0) : QString::number(id + 1));
    }
    return names;
}
