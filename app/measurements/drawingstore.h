#pragma once

#include "drawingmodel.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QCustomPlot;
class QCPAbstractItem;
class DrawingIndex;

// The imported drawing of one plot (one contour window): its entities and the plot items that
// show them, in parallel. Every drawing comparison on the plot appends to it; destroying one
// empties it. A second window has its own store, so its imports and deletions never touch this
// one. The store is a child of its plot and goes with it. GUI thread only.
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
    // The item showing entity i (null once the plot removed it).
    QCPAbstractItem* item(int i) const;

    // Smallest distance from (x, y) to a line, circle or arc of the drawing; 1e100 when it
    // holds none. Never negative.
    double distanceTo(double x, double y) const;

    // Adds an entity and makes its item on the plot's layer "overlay" (a line item for a line,
    // an arc item otherwise), placed from the entity. Returns the item.
    QCPAbstractItem* append(const DrawingEntity& entity);
    // Replaces the geometry (the same entities after a transformation) and re-places the items.
    void setDrawing(const Drawing& drawing);
    // Removes every item from the plot and empties the store.
    void clear();

    // Unit scale (1 mm in the display unit) of the drawing's coordinates; 0 while empty.
    double unitScale() const { return m_unitScale; }
    void setUnitScale(double scale) { m_unitScale = scale; }

    // Sets an item's geometry from an entity: a line item's ends, an arc item's box and angles
    // (a full turn for circles and ellipses).
    static void placeItem(QCPAbstractItem* item, const DrawingEntity& entity);

private:
    explicit DrawingStore(QCustomPlot* plot);
    void invalidateIndex();

    QCustomPlot* m_plot;
    Drawing m_drawing;
    QList<QPointer<QCPAbstractItem>> m_items;
    double m_unitScale = 0;
    mutable std::unique_ptr<DrawingIndex> m_index;
};

// Distance from (x, y) to the drawing imported on `plot` (see DrawingStore::distanceTo);
// 1e100 when the plot has no drawing.
double distanceToDrawing(const QCustomPlot* plot, double x, double y);
