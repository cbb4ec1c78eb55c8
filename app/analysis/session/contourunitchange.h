#pragma once

#include "contoursession.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVector>

#include <any>
#include <functional>
#include <memory>

// A settings change taken by one contour tab in steps, so that several tabs with long traces and
// many measurements never hold the window's thread: the curves' points are converted to the
// unit in force on a worker, then the view's curves take them, then the measurements take the
// unit a few at a time (each step its own piece of the window thread's work), then the view is
// shown once. A new tab's first curves of long traces are made the same way (a change with no
// measurements yet). A newer change drops the older's steps; the view holds its drawing (and the
// operator's input) from `start` until `View::end`, so nothing is ever drawn or clicked with the
// curves in one unit and the axes or measurements in another.
//
// Every call and every `View` call is on the thread that owns this object. The worker reads
// only the traces (under their locks), a copy of the levelling and the unit, and runs
// `View::shape`; every conversion started is waited for when this object goes.
class ContourUnitChange : public QObject
{
    Q_OBJECT

public:
    struct View {
        // On the worker, for each trace: its converted points in the form the view's curves take.
        std::function<std::any(const ViewPoints&)> shape;
        // A change begins: the view draws nothing and takes no input until `end`.
        std::function<void()> begin;
        // The curves take the converted points, one `shape` result per trace in order.
        std::function<void(const QVector<std::any>&)> showCurves;
        // The ids of the measurements to take the unit, and one of them taking it.
        std::function<QList<int>()> measurements;
        std::function<void(int id)> refresh;
        // The change is over: `finished` after its last step (the view is fitted and shown), not
        // when it was dropped (the caller shows the view itself).
        std::function<void(bool finished)> end;
    };

    explicit ContourUnitChange(View view, QObject* parent = nullptr);
    ~ContourUnitChange() override;

    // A change to the session's unit (already set in it), over its traces and levelling now.
    void start(const ContourSession& session);
    // What is left of a change under way done at once (a report shows the unit in force).
    void settle();
    // A change under way is given up: the caller draws everything from the session itself.
    void drop();
    // The curves were just drawn from the session (a levelling): the points a change under way
    // converted are no newer, so they are not shown over them.
    void curvesReloaded() { reloadedIn = generation; }
    // A change is under way: its curves or measurements are not all in the unit yet.
    bool pending() const { return under; }
    // Waits for every conversion still running (the traces they read are about to go).
    void waitForConversions();

private:
    struct Conversion {
        QVector<std::any> curves;
    };
    void install(int change, const Conversion& points, bool inSteps);
    void step(int change);
    void finish();

    View view;
    int generation = 0;
    int reloadedIn = -1;  // the change in whose course the curves were drawn from the session
    int installedIn = -1; // the change whose converted points the curves took
    bool under = false;
    QList<int> queue;              // the measurements still to take the unit
    QHash<int, qint64> lastCostNs; // what each took the last time it took a unit
    std::shared_ptr<Conversion> newest;
    QFuture<void> newestDone;
    QList<QFuture<void>> running; // every conversion not known to have ended
};
