#pragma once

#include "processingchain.h"

#include <QString>
#include <QVector>

#include <functional>

class AbstractTrace;
class DataProvider;
class PlotWidget;
class ProfileSession;
class ProfileToolbar;
class ReadFollower;
class TraceGraphs;
class TraceGraphsHolder;
class TraceList;

// What the profile window shows of a read or a recording; the session decides what the trace
// goes through. At the start the toolbar is locked (the view kept before a file's read), the
// profile boxes go off, the trace is listed (a repeat under the trace the session links it to)
// with its plot objects, and its curve follows its points. At the end the trace and the file's
// repeats (listed, hidden) are drawn, the automatic cut-off choice is asked after a recording,
// the toolbar is unlocked and the trace selected. A file's long curves are built on a worker
// meanwhile: the plots keep their picture until those are shown, then are fitted and drawn once; a file that
// could not be read leaves nothing but its message, and the view as it was. The window forwards its source's
// signals here. GUI thread only.
class ReadDisplay
{
public:
    // The window's parts and steps a read uses.
    struct Window {
        ProfileSession* session = nullptr;
        TraceGraphs* graphs = nullptr;
        ReadFollower* follower = nullptr;
        ProfileToolbar* toolbar = nullptr;
        TraceList* list = nullptr;
        PlotWidget* plotMain = nullptr;
        PlotWidget* plotHist = nullptr;
        PlotWidget* plotRMR = nullptr;
        std::function<TraceGraphsHolder*(AbstractTrace*)> makeHolder;
        std::function<void(TraceGraphsHolder*)> draw; // the curve with the toolbar's options
        // The curves of traces `ids` with the toolbar's options, a long one built on a worker;
        // `shown` runs once all are shown (at once without a long one).
        std::function<void(const QVector<int>& ids, std::function<void()> shown)> drawAway;
        std::function<void(bool locked)> lockChanged; // the window's lockButtons / unlockButtons
        std::function<void()> settingsChanged;        // the settings applied again
        std::function<void()> resetView;
        std::function<ProcessingControls()> controls;
        std::function<void(int id)> discard; // a trace whose file could not be read
        std::function<void(const QString& title, const QString& text)> warning;
    };
    explicit ReadDisplay(Window window) : w(std::move(window)) {}

    // The source `p`'s signals.
    void started(DataProvider* p);
    void batch(DataProvider* p, int from, int count);
    void reset(DataProvider* p);
    void error(DataProvider* p, const QString& text);
    void finished(DataProvider* p);

private:
    TraceGraphsHolder* holderOf(DataProvider* p) const;

    Window w;
};
