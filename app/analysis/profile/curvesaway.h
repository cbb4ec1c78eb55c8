#pragma once

#include <QVector>

#include <functional>

class QObject;
class TraceGraphs;

// The curves of long traces built away from the window's thread (a million points take the
// window a tenth of a second and more). The curve of each trace of `ids` that has plot objects
// is built with the options `rLine` and `straighten` from the trace's working set as it is now:
// a trace of `kAwayFrom` points or more on a worker, a shorter one at once. When the builds are
// done each curve is shown, unless the trace's points, the unit or the options changed
// meanwhile (it is then brought up to date as a refresh does), and `shown` runs, on the window's
// thread: each curve in an event of its own, `shown` in the one after the last. Without a long curve `shown`
// runs before this returns. Once `context` is gone nothing is shown and `shown` never runs. GUI thread.
void drawCurvesAway(const TraceGraphs& graphs, const QVector<int>& ids, bool rLine, bool straighten,
                    QObject* context, std::function<void()> shown);

// The number of points from which a curve is built on a worker.
constexpr int kCurveAwayFrom = 100000;
