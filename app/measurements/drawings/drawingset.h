#pragma once

#include "drawingfit.h"
#include "drawingmodel.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <limits>

#include <map>
#include <memory>
#include <vector>

// How a view shows a contour's frame. A point p of the trace's own frame (millimetres) is drawn
// at perMillimetre · (R(rotation)·p + shift): the levelling first, then the display unit. A point
// that follows no levelling (an unfitted drawing) is drawn at perMillimetre · p.
struct DrawingView {
    double perMillimetre = 1.0; // display units per millimetre (1, 1000, 1000000)
    double rotation = 0.0;      // levelling, radians, counter-clockwise
    QPointF shift;              // levelling, millimetres

    QPointF toView(QPointF mm, bool levelled) const;
    QPointF fromView(QPointF view, bool levelled) const;
    // The whole drawing carried into the view and back.
    Drawing toView(const Drawing& mm, bool levelled) const;
    Drawing fromView(const Drawing& view, bool levelled) const;
};

// A fit taken apart so that its searches can run away from the window thread: the set prepares
// it (copies only), `DrawingSet::runFit` searches on it touching nothing else, so on any thread,
// and the set puts its result in place with the view the fit was asked in.
struct DrawingFitJob {
    bool valid = false; // false for an unknown owner, an empty drawing or no points
    int owner = -1;
    DrawingView view;        // the view the trace was shown in when the fit was asked
    Drawing drawing;         // mm of that view's frame: moved onto the anchor, then fitted
    QPointF anchor;          // the trace point, mm
    QVector<QPointF> points; // the trace, mm
    double error = std::numeric_limits<double>::quiet_NaN(); // the sum of the distances once run
    // The fit's progress and its stop, shared by the copies of the job (the window's and the
    // task's). A stopped job's result is not to be applied (`stopped`).
    std::shared_ptr<WorkControl> control = std::make_shared<WorkControl>();
    bool stopped() const { return control->stop.load(); }

    // What the searches' cost grows with: entities times trace points.
    qint64 work() const { return qint64(drawing.size()) * points.size(); }
};

// The drawings of one contour tab, each under the id of the comparison that imported it (its
// owner), kept in millimetres whatever the display unit: a fitted drawing in the trace's own
// frame, so it follows the levelling of the trace it was fitted to; an unfitted one as it was
// placed (it follows no levelling). Views, distances and fits all go through the one
// `DrawingView` in force, so no order of refreshes can measure against a copy in another unit.
// Owners keep the order they came in. Not thread-safe.
class DrawingSet
{
public:
    DrawingSet();
    ~DrawingSet();
    DrawingSet(const DrawingSet&) = delete;
    DrawingSet& operator=(const DrawingSet&) = delete;

    const DrawingView& view() const { return m_view; }
    void setView(const DrawingView& view);
    // Counts the changes of the drawings or of their view: a view drawn at one revision needs no
    // redrawing while it stays.
    quint64 revision() const { return m_revision; }

    // A drawing read in millimetres placed as read, unfitted, under `owner` (replacing what the
    // owner had). `source` is the file it was read from: the drawing is called by its file name,
    // numbered from the second import of that name on in this set (title).
    void place(int owner, const Drawing& mm, const QString& source = QString());
    // One more entity of `owner`, given in the view's coordinates, unfitted while the owner has
    // no fitted drawing.
    void append(int owner, const DrawingEntity& viewEntity);
    // False when the owner had no drawing.
    bool remove(int owner);
    void clear();

    bool contains(int owner) const { return m_entries.count(owner) > 0; }
    // What the operator calls the owner's drawing: its file name in quotes, «plate.dxf», and
    // from the second import of that name on its number, «plate.dxf» (2); numbers are never
    // given twice, also once a drawing is deleted. Empty for an unknown owner or one placed
    // without a file.
    QString title(int owner) const;
    bool isFitted(int owner) const;
    QList<int> owners() const;
    // Entities over every owner.
    int size() const;
    bool isEmpty() const { return size() == 0; }

    // The owner's drawing in millimetres, in its own frame (the trace's once fitted).
    Drawing drawingOf(int owner) const;
    // The owner's drawing as the view shows it; empty for an unknown owner.
    Drawing inView(int owner) const;
    // Every owner's entities as the view shows them, owner after owner.
    Drawing wholeInView() const;
    // The owner's drawing replaced by `view` (the same entities after a move in the view),
    // fitted or not as before. Nothing for an unknown owner or another entity count.
    void setInView(int owner, const Drawing& view);

    // Fits the owner's drawing onto a trace given in the view: moved so that `drawingPoint`
    // lands on `tracePoint`, turned about it, then shifted until the sum of the trace points'
    // distances to it is as small as the searches make it. The searches run in millimetres, so
    // every display unit gives the same fit (the shift to 1e-7 mm, drawingfit.h). From then on
    // the drawing is fitted, kept in the trace's frame. Returns the error in mm (the sum of the
    // distances), NaN for an unknown owner, an empty drawing or no points.
    double fit(int owner, QPointF tracePoint, QPointF drawingPoint, const QVector<QPointF>& trace);
    // The same fit in three steps: `prepareFit` copies what it needs (not valid where `fit`
    // gives NaN), `runFit` searches (pure: any thread), `applyFit` makes the owner's drawing the
    // fitted one, carried into the trace's frame by the job's own view, so a levelling or a unit
    // changed meanwhile does not misplace it. `applyFit` returns the error, or NaN and changes
    // nothing when the owner is gone, holds another drawing, the job is not valid or was stopped
    // (`runFit` then ends early).
    DrawingFitJob prepareFit(int owner, QPointF tracePoint, QPointF drawingPoint,
                             const QVector<QPointF>& trace) const;
    static void runFit(DrawingFitJob& job);
    double applyFit(const DrawingFitJob& job);

    // Distance from a point of the view to the owner's drawing, in display units; 1e100
    // (noDistance) when the owner has no drawing or only ellipses.
    double distanceTo(int owner, QPointF viewPoint) const;
    // The same to the nearest line, circle or arc of any owner.
    double distanceToAny(QPointF viewPoint) const;
    // The owner whose drawing is nearest to the points on the mean; -1 when no owner has a line,
    // circle or arc within reach or there are no points. Means within 1e-6 mm of each other are
    // a tie (one drawing imported twice and fitted alike): it goes to the owner that came last,
    // the drawing the operator placed most recently.
    int nearestTo(const QVector<QPointF>& viewPoints) const;

private:
    struct Entry;
    Entry* entry(int owner) const;
    double distanceInFrame(const Entry& e, QPointF viewPoint) const;

    DrawingView m_view;
    quint64 m_revision = 0;
    std::map<int, std::unique_ptr<Entry>> m_entries;
    std::vector<int> m_order;
    // Imports of each file name so far, deleted drawings included.
    std::map<QString, int> m_imports;
};
