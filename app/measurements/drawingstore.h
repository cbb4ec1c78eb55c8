#pragma once

#include "drawingmodel.h"
#include "outlineshapes.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QCustomPlot;
class DrawingIndex;

// The imported drawing of one plot (one contour window): its entities and the outlines that
// show them, in parallel (outline i shows entity i), all in one `OutlineShapes` plottable on
// the layer "overlay" (an item per entity made every replot of a 10^4-entity drawing slow).
// Every drawing comparison on the plot appends its entities to it under its own owner key and
// moves only those; destroying one removes only its own entities. A second
// window has its own store, so its imports and deletions never touch this one. The store is a
// child of its plot and goes with it. GUI thread only.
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
    const Drawing& drawing() const { return m_drawing; }
    int size() const { return m_drawing.size(); }
    bool isEmpty() const { return m_drawing.isEmpty(); }
    // The kinds as the drawing lists them ("AcDbLine", "AcDbCircle", "AcDbEllipse").
    QStringList kinds() const;
    // The plottable showing the entities; null while the store is empty (or once the plot
    // removed it).
    OutlineShapes* outlines() const { return m_outlines.data(); }

    // Smallest distance from (x, y) to a line, circle or arc of the drawing; 1e100 when it
    // holds none. Never negative.
    double distanceTo(double x, double y) const;

    // Adds an entity of `owner` and its outline (the plottable is made with the first one).
    void append(const DrawingEntity& entity, const void* owner = nullptr);
    // Replaces the geometry (the same entities after a transformation) and their outlines.
    void setDrawing(const Drawing& drawing);
    // The entities of `owner`, in the order they were appended.
    Drawing drawingOf(const void* owner) const;
    // Replaces the entities of `owner` by those of `drawing` (the same entities after a
    // transformation, in the same order); nothing when the counts differ.
    void setDrawingOf(const void* owner, const Drawing& drawing);
    // Removes the entities of `owner` with their outlines; the store is cleared when none is left.
    void removeOwner(const void* owner);
    // Removes the outlines from the plot and empties the store.
    void clear();

    // Unit scale (1 mm in the display unit) of the drawing's coordinates; 0 while empty.
    double unitScale() const { return m_unitScale; }
    void setUnitScale(double scale) { m_unitScale = scale; }

    // The outline of an entity: a line's segment; the box and angles of an arc, circle or
    // ellipse (a full turn for circles and ellipses). An arc's start is brought into one turn
    // and its span limited to one turn, so that no angle leaves the int range of sixteenths.
    static OutlineShape outlineOf(const DrawingEntity& entity);

private:
    explicit DrawingStore(QCustomPlot* plot);
    void invalidateIndex();

    QCustomPlot* m_plot;
    Drawing m_drawing;
    QVector<const void*> m_owners; // owner of entity i
    QPointer<OutlineShapes> m_outlines;
    double m_unitScale = 0;
    mutable std::unique_ptr<DrawingIndex> m_index;
};

// Distance from (x, y) to the drawing imported on `plot` (see DrawingStore::distanceTo);
// 1e100 when the plot has no drawing.
double distanceToDrawing(const QCustomPlot* plot, double x, double y);
