#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QMap>
#include <QObject>

class PlotWidget;
class QAction;
class TraceList;
class TraceGraphs;
class TraceStore;

namespace Ui
{
class ProfileAnalisisWidget;
}

// The profile window's toolbar: its modes (moving the view, zooming to a rectangle, the
// selection markers a cut works with, points, the R-line and its straightening) on the profile
// plot and the curves of the store's traces; every action locked while a trace is read; and the
// view a file's read may change (check boxes, modes on, axes), put back when the read fails.
class ProfileToolbar : public QObject
{
    Q_OBJECT
public:
    ProfileToolbar(Ui::ProfileAnalisisWidget* ui, PlotWidget* plot, const TraceStore& store,
                   const TraceGraphs& graphs, TraceList* list, QObject* parent = nullptr);

    // The eleven toolbar actions in the order the read locks them.
    QList<QAction*> actions() const;
    // Every action off and disabled / enabled again (cutting and straightening stay disabled
    // until their mode is on).
    void lock();
    void unlock();

    // Keeps the view before a file's read; restoreView puts it back (false: nothing was kept)
    // and forgetView drops it (the read succeeded).
    void keepView();
    bool restoreView();
    void forgetView() { m_view = {}; }

private:
    void onPan(bool on);
    void onSelectionZoom(bool on);
    void onMarkers(bool on);
    void onPoints(bool on);
    void onRLine(bool on);
    void onRFit(bool on);

    struct View {
        QMap<int, bool> checked; // entry check boxes by trace id
        QList<QAction*> actions; // toolbar actions that were on
        QCPRange x, y;
        bool valid = false;
    };

    Ui::ProfileAnalisisWidget* ui;
    PlotWidget* m_plot;
    const TraceStore& m_store;
    const TraceGraphs& m_graphs;
    TraceList* m_list;
    View m_view;
};
