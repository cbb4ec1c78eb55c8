#pragma once

#include "drawingmodel.h"
#include "drawingset.h"
#include "outlineshapes.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QCustomPlot;

// The drawings shown on one plot (one contour window): they are kept in a `DrawingSet`, in
// millimetres, the session's once the window attached it (`attach`), else the store's own; the
// store shows them, in the set's view, through one `OutlineShapes` plottable on the layer
// "overlay" (an item per entity made every replot of a 10^4-entity drawing slow), outline i for
// entity i of `drawing()`. Every drawing comparison on the plot keeps its entities under its own
// owner id and moves only those; destroying one removes only its own entities. A second window
// has its own store, so its imports and deletions never touch this one. The store is a child of
// its plot and goes with it. GUI thread only.
//
// A store without an attached set follows the display unit of the setting (the measurement
// families alone, in their tests); an attached set's view is set by its owner, the session.
class DrawingStore : public QObject
{
    Q_OBJECT
public:
    // The plot's store, created empty on first use.
    static DrawingStore& forPlot(QCustomPlot* plot);
    // The plot's store, or null while none was created (or for a null plot).
    static DrawingStore* find(const QCustomPlot* plot);

    ~DrawingStore() override;

    QCustomPlot* plot() const { return m_plot; }
    // Shows `set` from now on (not owned; null goes back to the store's own set, emptied).
    void attach(DrawingSet* set);
    // The drawings shown.
    DrawingSet& drawings() const;

    // Every entity as it is shown, owner after owner.
    Drawing drawing() const { return drawings().wholeInView(); }
    int size() const { return drawings().size(); }
    bool isEmpty() const { return drawings().isEmpty(); }
    // The kinds as the drawing lists them ("AcDbLine", "AcDbCircle", "AcDbEllipse").
    QStringList kinds() const;
    // The plottable showing the entities; null while the store is empty (or once the plot
    // removed it).
    OutlineShapes* outlines() const { return m_outlines.data(); }

    // Smallest distance from (x, y) (display unit) to a line, circle or arc of any drawing;
    // 1e100 when there is none. Never negative.
    double distanceTo(double x, double y) const;

    // Adds an entity of `owner` given in the display unit, shown at once.
    void append(const DrawingEntity& entity, int owner = 0);
    // The entities of `owner` as they are shown, in the order they came.
    Drawing drawingOf(int owner) const { return drawings().inView(owner); }
    // Replaces the entities of `owner` by those of `drawing` (the same entities after a
    // transformation in the display unit, in the same order); nothing when the counts differ.
    void setDrawingOf(int owner, const Drawing& drawing);
    // Removes the entities of `owner` with their outlines.
    void removeOwner(int owner);
    // Removes the outlines from the plot and empties the drawings.
    void clear();
    // The outlines drawn again from the drawings in their view (after a change of the view: the
    // unit, the levelling; or of a drawing); nothing while the drawings are those drawn last.
    void refresh();

    // The outline of an entity: a line's segment; the box and angles of an arc, circle or
    // ellipse (a full turn for circles and ellipses). An arc's start is brought into one turn
    // and its span limited to one turn, so that no angle leaves the int range of sixteenths.
    static OutlineShape outlineOf(const DrawingEntity& entity);

private:
    explicit DrawingStore(QCustomPlot* plot);

    QCustomPlot* m_plot;
    std::unique_ptr<DrawingSet> m_own;
    DrawingSet* m_set = nullptr;
    QPointer<OutlineShapes> m_outlines;
    // The set and its revision the outlines show.
    const DrawingSet* m_drawnSet = nullptr;
    quint64 m_drawnRevision = 0;
};

// Distance from (x, y) to the drawings shown on `plot` (see DrawingStore::distanceTo); 1e100
// when the plot has none.
double distanceToDrawing(const QCustomPlot* plot, double x, double y);
