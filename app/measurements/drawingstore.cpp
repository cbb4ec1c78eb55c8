#include "drawingstore.h"

#include "drawingindex.h"

#include "plotwidget.h"

#include <qcustomplot.h>

#include <QHash>

#include <algorithm>
#include <cmath>

namespace
{

// The store of each plot. Stores remove themselves when destroyed (with their plot).
QHash<const QCustomPlot*, DrawingStore*>& registry()
{
    static QHash<const QCustomPlot*, DrawingStore*> stores;
    return stores;
}

// An arc's start and span in sixteenths of a degree: the start brought into one turn [0°, 360°)
// before it is scaled, the span (end − start) limited to one turn, so neither can leave the int
// range whatever the angles read from the file. Non-finite angles give a full turn.
void arcSixteenths(double startDeg, double endDeg, int* start, int* span)
{
    double spanDeg = endDeg - startDeg;
    if (!std::isfinite(startDeg) || !std::isfinite(spanDeg)) {
        *start = 0;
        *span = 360 * 16;
        return;
    }
    double s = std::fmod(startDeg, 360.0);
    if (s < 0)
        s += 360;
    if (s >= 360)
        s = 0;
    spanDeg = std::max(0.0, std::min(360.0, spanDeg));
    *start = int(s * 16);
    *span = int((s + spanDeg) * 16) - *start;
}

} // namespace

DrawingStore& DrawingStore::forPlot(QCustomPlot* plot)
{
    Q_ASSERT(plot);
    DrawingStore* store = registry().value(plot);
    if (!store) {
        store = new DrawingStore(plot);
        registry().insert(plot, store);
    }
    return *store;
}

DrawingStore* DrawingStore::find(const QCustomPlot* plot)
{
    return plot ? registry().value(plot) : nullptr;
}

DrawingStore::DrawingStore(QCustomPlot* plot) : QObject(plot), m_plot(plot) {}

DrawingStore::~DrawingStore()
{
    // Destroyed with the plot, whose own destruction takes the items.
    registry().remove(m_plot);
}

QStringList DrawingStore::kinds() const
{
    QStringList out;
    out.reserve(m_drawing.size());
    for (const DrawingEntity& e : m_drawing.entities)
        out << e.kindText();
    return out;
}

double DrawingStore::distanceTo(double x, double y) const
{
    if (m_drawing.isEmpty())
        return noDistance;
    if (!m_index)
        m_index.reset(new DrawingIndex(m_drawing));
    return m_index->distanceTo(QPointF(x, y));
}

void DrawingStore::append(const DrawingEntity& entity, const void* owner)
{
    if (!m_outlines) {
        // Not a legend entry: the plot's legend is for traces.
        const bool autoLegend = m_plot->autoAddPlottableToLegend();
        m_plot->setAutoAddPlottableToLegend(false);
        m_outlines = new OutlineShapes(m_plot);
        m_plot->setAutoAddPlottableToLegend(autoLegend);
    }
    invalidateIndex();
    m_drawing.entities.append(entity);
    m_owners.append(owner);
    m_outlines->append(outlineOf(entity));
}

Drawing DrawingStore::drawingOf(const void* owner) const
{
    Drawing d;
    for (int i = 0; i < m_drawing.size(); ++i)
        if (m_owners.value(i) == owner)
            d.entities.append(m_drawing.entities.at(i));
    return d;
}

void DrawingStore::setDrawingOf(const void* owner, const Drawing& drawing)
{
    if (drawingOf(owner).size() != drawing.size())
        return;
    Drawing whole = m_drawing;
    int next = 0;
    for (int i = 0; i < whole.size(); ++i)
        if (m_owners.value(i) == owner)
            whole.entities[i] = drawing.entities.at(next++);
    setDrawing(whole);
}

void DrawingStore::removeOwner(const void* owner)
{
    Drawing rest;
    QVector<const void*> owners;
    for (int i = 0; i < m_drawing.size(); ++i) {
        if (m_owners.value(i) == owner)
            continue;
        rest.entities.append(m_drawing.entities.at(i));
        owners.append(m_owners.value(i));
    }
    if (rest.isEmpty()) {
        clear();
        return;
    }
    m_owners = owners;
    setDrawing(rest);
}

void DrawingStore::setDrawing(const Drawing& drawing)
{
    invalidateIndex();
    m_drawing = drawing;
    // A drawing of another size has no owners any more.
    if (m_owners.size() != m_drawing.size())
        m_owners = QVector<const void*>(m_drawing.size(), nullptr);
    if (!m_outlines)
        return;
    QVector<OutlineShape> shapes;
    shapes.reserve(m_drawing.size());
    for (const DrawingEntity& e : qAsConst(m_drawing.entities))
        shapes.append(outlineOf(e));
    m_outlines->setShapes(shapes);
}

void DrawingStore::clear()
{
    invalidateIndex();
    if (m_outlines && m_plot->hasPlottable(m_outlines.data())) {
        if (PlotWidget* plot = PlotWidget::of(m_plot))
            plot->removePlottable(m_outlines.data());
        else
            m_plot->removePlottable(m_outlines.data());
    }
    m_outlines = nullptr;
    m_drawing.entities.clear();
    m_owners.clear();
    m_unitScale = 0;
}

void DrawingStore::invalidateIndex()
{
    m_index.reset();
}

OutlineShape DrawingStore::outlineOf(const DrawingEntity& entity)
{
    OutlineShape shape;
    const QVector<double>& v = entity.params;
    if (entity.kind == DrawingKind::Line) {
        if (v.size() >= 4) {
            shape.a = QPointF(v[0], v[1]);
            shape.b = QPointF(v[2], v[3]);
        }
        return shape;
    }
    shape.kind = OutlineShape::Arc;
    if (v.size() < 3)
        return shape;
    const double cx = v[0], cy = v[1];
    const double a = std::abs(v[2]);
    const double b = entity.kind == DrawingKind::Ellipse && v.size() >= 4 ? std::abs(v[3]) : a;
    shape.a = QPointF(cx - a, cy + b);
    shape.b = QPointF(cx + a, cy - b);
    if (entity.kind == DrawingKind::Arc && v.size() >= 5)
        arcSixteenths(v[3], v[4], &shape.startAngle, &shape.spanAngle);
    return shape;
}

double distanceToDrawing(const QCustomPlot* plot, double x, double y)
{
    const DrawingStore* store = DrawingStore::find(plot);
    return store ? store->distanceTo(x, y) : noDistance;
}
