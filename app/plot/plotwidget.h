#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QPointer>

class RangeSelectionRect;

// The plot widget of every plot in the application: the library's QCustomPlot with
//  - a registry of its parametric curves in creation order (curve, curveCount),
//  - the selection marker, an arrow from the cursor to the nearest point of the nearest
//    selectable curve, which follows the mouse while iRangeSelection is set; it is drawn only
//    while it starts at the pointer (not once the pointer left the plot or points at nothing),
//  - range selection: with iRangeSelection a rectangle drag selects an index range of one
//    curve picked near the start of the drag; iKeepSelections keeps all other selections,
//  - the realtime selection-rectangle mode, evaluated on every move of a drag,
//  - the layer "overlay2" above "overlay" for the marker.
// The application's interaction flags and rectangle mode live here only: the library gets its
// own flags and modes, so its meaning of 0x100 and of mode 3 never applies.
class PlotWidget : public QCustomPlot
{
    Q_OBJECT
public:
    // Interaction flags of the application, combined with QCP::Interaction values.
    enum SystemInteraction { iKeepSelections = 0x100, iRangeSelection = 0x200 };
    // Selection-rectangle modes (the library's srmCustom is 4 here).
    enum SelectionRectMode { srmNone = 0, srmZoom = 1, srmSelect = 2, srmSelectRealtime = 3, srmCustom = 4 };

    explicit PlotWidget(QWidget* parent = nullptr);
    ~PlotWidget() override;

    // The PlotWidget behind a plot pointer, or null for a plain library plot.
    static PlotWidget* of(QCustomPlot* plot) { return qobject_cast<PlotWidget*>(plot); }

    // --- curve registry: every QCPCurve of this plot, in creation order ---
    // Adds a curve of this plot; false with a debug message for null, for a curve of another
    // plot and for a curve already registered (every curve registers itself on creation).
    bool registerCurve(QCPCurve* curve);
    // The registered curve at index; null with a debug message out of range.
    QCPCurve* curve(int index) const;
    int curveCount() const;
    // Removes and deletes a plottable as the library does; a curve also leaves the registry.
    bool removePlottable(QCPAbstractPlottable* plottable);
    bool removePlottable(int index);

    // --- interactions ---
    // Library flags and SystemInteraction flags together; the marker exists exactly while
    // iRangeSelection is set.
    void setInteractions(int interactions);
    void setInteractions(const QCP::Interactions& interactions) { setInteractions(int(interactions)); }
    void setInteraction(int interaction, bool enabled = true);
    // All flags, the application's included.
    QCP::Interactions interactions() const;
    bool hasInteraction(int interaction) const;

    // --- selection rectangle ---
    // A PlotWidget::SelectionRectMode (3 is srmSelectRealtime here).
    void setSelectionRectMode(int mode);
    // A library mode: its srmCustom stays custom.
    void setSelectionRectMode(QCP::SelectionRectMode mode)
    {
        setSelectionRectMode(mode == QCP::srmCustom ? int(srmCustom) : int(mode));
    }
    SelectionRectMode selectionRectMode() const { return mSystemRectMode; }
    // Replaces the selection rectangle (the plot owns it) and connects it for the current mode.
    void setSelectionRect(QCPSelectionRect* selectionRect);
    // The selection rectangle when it is the plot's own kind, else null.
    RangeSelectionRect* rangeSelectionRect() const;

    // --- selection marker ---
    // Data index and curve of the point under the marker; -1 and null until it first snapped.
    // The curve becomes null when it is removed from the plot.
    qint64 selectionMarkerIndex() const { return mSelectionMarkerIndex; }
    QCPCurve* selectionMarkerCurve() const { return mSelectionMarkerCurve.data(); }
    // Shows or hides the marker; no replot. A marker is drawn only while it points from the
    // pointer at a curve (before its first snap its line would sit at the item's default place;
    // once the pointer left the plot or points at nothing it would start at an old place); the
    // last wish holds whenever it does.
    void setSelectionMarkerVisible(bool visible);
    // The marker item, null while iRangeSelection is off.
    QCPItemLine* selectionMarker() const { return mSelectionMarker.data(); }

    // --- replot batches ---
    // While a batch lives, the plot is not replotted: every replot asked for meanwhile (by the
    // window, by a resize of a layout, by a layer) is left out, and the last batch to end
    // replots the plot once. A window that changes many things of a long trace's plots at once
    // (the end of a read) then draws the curves once instead of after every change. Batches
    // nest; ending one replots only when it was the outermost.
    class ReplotBatch
    {
    public:
        explicit ReplotBatch(std::initializer_list<PlotWidget*> plots);
        ~ReplotBatch();
        // Ends the hold with no replot: the caller replots next itself (or the plot goes).
        void dismiss();
        ReplotBatch(const ReplotBatch&) = delete;
        ReplotBatch& operator=(const ReplotBatch&) = delete;

    private:
        QList<QPointer<PlotWidget>> mPlots;
    };
    bool replotsHeld() const { return mReplotHolds > 0; }
    // Whether a queued replot (rpQueuedReplot) is still to come.
    bool replotQueued() const { return mReplotQueued; }

    // The axes and their tick labels laid out as a replot lays them out, without drawing and
    // without anyone's after-layout work (labels, scales: the replot that follows does it), so
    // that ranges fitted to the axis rectangle take several rounds for one drawing.
    void layOutAxesOnly();
    // Laid out as a replot lays it out, with the work of those who place things after a layout
    // (labels, scales), but not drawn: a replot that follows finds them in place and only draws,
    // so a long fit's labels and its drawing can go in two events. Nothing while replots are held.
    void layOutWithoutDrawing();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    // The library's zoom about the pointer, then the point zoomed at brought back to its place
    // on screen: a curve's data point within 4 px of the pointer (a corner of the trace), else
    // the point under the pointer. The layout after a zoom may also place the axes anew (longer
    // tick labels narrow the axis rectangle), which would otherwise carry the view away from it
    // step by step. The plot is drawn once per step, after the corrections.
    void wheelEvent(QWheelEvent* event) override;
    // The zoom of one wheel step about the pointer: the axes of `rect` (the axis rectangle under
    // it, null where it zooms nothing: the library's handling) zoom together, also with the
    // pointer on or beside one of its axes.
    void zoomAt(QCPAxisRect* rect, QWheelEvent* event);
    // The library draws the whole plot inside every resize (a new tab being shown, a window
    // resized step by step); here the new size is taken at once and the plot drawn in an event of
    // its own, once for a run of resizes.
    void resizeEvent(QResizeEvent* event) override;
    // The marker goes with the pointer: it is not drawn while the pointer is off the plot.
    void leaveEvent(QEvent* event) override;
    void processRectSelection(QRect rect, QMouseEvent* event) override;

private:
    // The ticks of an axis that came out shorter or longer than its ticker assumed, made again.
    void refreshStaleTicks();
    void applySystemFlags();
    void createSelectionMarker();
    void deleteSelectionMarker();
    void snapSelectionMarker(const QPoint& pos);
    void pickRangeCurve(const QRect& rect, QMouseEvent* event);
    void syncCurves() const;
    void connectRealtime();
    void disconnectRealtime();

    qint64 mSelectionMarkerIndex = -1;
    QPointer<QCPCurve> mSelectionMarkerCurve;
    mutable QList<QPointer<QCPCurve>> mCurves;
    QPointer<QCPItemLine> mSelectionMarker;
    bool mSelectionMarkerWanted = true;   // the visibility the measurements asked for
    bool mSelectionMarkerSnapped = false; // the marker points from the pointer at a curve now
    int mSystemInteractions = 0;
    SelectionRectMode mSystemRectMode = srmNone;
    QList<QMetaObject::Connection> mRealtimeConnections;
    int mReplotHolds = 0;
    bool mHoldStoppedReplots = false; // the outermost batch began outside a replot
};
