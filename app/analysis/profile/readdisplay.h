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
    // The window's parts a read uses.
    struct Parts {
        ProfileSession* session = nullptr;
        TraceGraphs* graphs = nullptr;
        ReadFollower* follower = nullptr;
        ProfileToolbar* toolbar = nullptr;
        TraceList* list = nullptr;
        PlotWidget* plotMain = nullptr;
        PlotWidget* plotHist = nullptr;
        PlotWidget* plotRMR = nullptr;
    };
    // The steps of a read only the window can take.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The plot objects of a new trace.
        virtual TraceGraphsHolder* makeHolder(const AbstractTrace* trace) = 0;
        // The curve with the toolbar's options.
        virtual void draw(TraceGraphsHolder* holder) = 0;
        // The curves of traces `ids` with the toolbar's options, a long one built on a worker;
        // `shown` runs once all are shown (at once without a long one).
        virtual void drawAway(const QVector<int>& ids, std::function<void()> shown) = 0;
        // The window's controls locked while a trace is read, unlocked at its end.
        virtual void setLocked(bool locked) = 0;
        // What a read's end changes besides its curves: the trace list's values.
        virtual void refreshAfterRead() = 0;
        virtual void resetView() = 0;
        virtual ProcessingControls controls() const = 0;
        // A trace whose file could not be read goes.
        virtual void discard(int id) = 0;
        virtual void warning(const QString& title, const QString& text) = 0;
    };
    ReadDisplay(const Parts& parts, Host& host) : w(parts), m_host(host) {}

    // The source `p`'s signals.
    void started(DataProvider* p);
    void batch(DataProvider* p, int from, int count);
    void reset(DataProvider* p);
    void error(DataProvider* p, const QString& text);
    void finished(DataProvider* p);

private:
    TraceGraphsHolder* holderOf(DataProvider* p) const;
    // The repeats a read's end took in, listed and hidden (drawn at once after a recording);
    // the ids whose curves are to be drawn (a chain rerun draws its own).
    QVector<int> showRepeats(const QVector<const AbstractTrace*>& repeats, bool live);
    // The view fitted to the curves: at once after a recording, once the curves of `drawn` are
    // shown after a file's read (the plots keep their picture meanwhile).
    void fitWhenShown(const QVector<int>& drawn, bool live);

    Parts w;
    Host& m_host;
};
