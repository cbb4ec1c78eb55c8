#include "drawingstore.h"

#include "drawingindex.h"
#include "qcpitemarc.h"

#include <qcustomplot.h>

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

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

QCPAbstractItem* DrawingStore::item(int i) const
{
    return (i >= 0 && i < m_items.size()) ? m_items[i].data() : nullptr;
}

double DrawingStore::distanceTo(double x, double y) const
{
    if (m_drawing.isEmpty())
        return noDistance;
    if (!m_index)
        m_index.reset(new DrawingIndex(m_drawing));
    return m_index->distanceTo(QPointF(x, y));
}

QCPAbstractItem* DrawingStore::append(const DrawingEntity& entity)
{
    QCPAbstractItem* item = nullptr;
    if (entity.kind == DrawingKind::Line)
        item = new QCPItemLine(m_plot);
    else
        item = new QCPItemArc(m_plot);
    item->setLayer(QStringLiteral("overlay"));
    placeItem(item, entity);
    invalidateIndex();
    m_drawing.entities.append(entity);
    m_items.append(item);
    return item;
}

void DrawingStore::setDrawing(const Drawing& drawing)
{
    invalidateIndex();
    m_drawing = drawing;
    for (int i = 0; i < m_drawing.size() && i < m_items.size(); ++i)
        if (m_items[i])
            placeItem(m_items[i], m_drawing.entities[i]);
}

void DrawingStore::clear()
{
    invalidateIndex();
    for (const QPointer<QCPAbstractItem>& item : m_items)
        if (item && item->parentPlot() == m_plot)
            m_plot->removeItem(item.data());
    m_items.clear();
    m_drawing.entities.clear();
    m_unitScale = 0;
}

void DrawingStore::invalidateIndex()
{
    m_index.reset();
}

void DrawingStore::placeItem(QCPAbstractItem* item, const DrawingEntity& entity)
{
    const QVector<double>& v = entity.params;
    if (auto* line = qobject_cast<QCPItemLine*>(item)) {
        if (v.size() >= 4) {
            line->start->setCoords(v[0], v[1]);
            line->end->setCoords(v[2], v[3]);
        }
        return;
    }
    auto* arc = qobject_cast<QCPItemArc*>(item);
    if (!arc || v.size() < 3)
        return;
    const double cx = v[0], cy = v[1];
    const double a = std::abs(v[2]);
    const double b = entity.kind == DrawingKind::Ellipse && v.size() >= 4 ? std::abs(v[3]) : a;
    arc->topLeft->setCoords(cx - a, cy + b);
    arc->bottomRight->setCoords(cx + a, cy - b);
    if (entity.kind == DrawingKind::Arc && v.size() >= 5) {
        arcSixteenths(v[3], v[4], &arc->startAngle, &arc->spanAngle);
    } else {
        arc->startAngle = 0;
        arc->spanAngle = 360 * 16;
    }
}

double distanceToDrawing(const QCustomPlot* plot, double x, double y)
{
    const DrawingStore* store = DrawingStore::find(plot);
    return store ? store->distanceTo(x, y) : noDistance;
}
