/*
 * Keeps one DrawingStore per plot in a static registry: forPlot creates it on first use as a child
 * of the plot, and the destructor takes it out of the registry again. The drawings live in a
 * DrawingSet, the store's own or one given to attach, and every change goes through drawings() and
 * is followed by refresh(). refresh rebuilds one OutlineShapes plottable from the set's whole
 * drawing in view, only when the set, its revision or the plottable's presence on the plot
 * changed. outlineOf turns an entity's params into a segment, or a box with angles in sixteenths
 * of a degree.
 */
#include "drawingstore.h"

#include <displayunit.h>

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
    // The span is taken before the finiteness check, so an infinite end angle also gives a full
    // turn. For example, start −90 and end 45: s becomes 270, spanDeg 135, start 4320 and span
    // int(405·16) − 4320 = 2160.
    double spanDeg = endDeg - startDeg;
    if (!std::isfinite(startDeg) || !std::isfinite(spanDeg)) {
        *start = 0;
        *span = 360 * 16;
        return;
    }
    double s = std::fmod(startDeg, 360.0);
    if (s < 0)
        s += 360;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which would leave one
    // turn.
    if (s >= 360)
        s = 0;
    // A reversed arc (end before start) gets span 0; more than a turn is cut to 360.
    spanDeg = std::max(0.0, std::min(360.0, spanDeg));
    *start = int(s * 16);
    *span = int((s + spanDeg) * 16) - *start;
}

} // namespace

DrawingStore& DrawingStore::forPlot(QCustomPlot* plot)
{
    Q_ASSERT(plot);
    // value() gives null for a plot without a store, which triggers the creation.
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

// Parented to the plot so Qt deletes the store with it; the own set is shown until attach.
DrawingStore::DrawingStore(QCustomPlot* plot)
    : QObject(plot), m_plot(plot), m_own(std::make_unique<DrawingSet>()), m_set(m_own.get())
{
}

DrawingStore::~DrawingStore()
{
    // Destroyed with the plot, whose own destruction takes the items.
    registry().remove(m_plot);
}

void DrawingStore::attach(DrawingSet* set)
{
    // The own set is emptied even when another set is attached, so returning to it with null
    // starts empty.
    m_own->clear();
    m_set = set ? set : m_own.get();
    refresh();
}

DrawingSet& DrawingStore::drawings() const
{
    // Only the own set follows the display unit setting; an attached set's view is left to its
    // owner.
    if (m_set == m_own.get()) {
        DrawingView view = m_own->view();
        view.perMillimetre = DisplayUnit::current().perMillimetre();
        m_own->setView(view);
    }
    return *m_set;
}

QStringList DrawingStore::kinds() const
{
    QStringList out;
    const Drawing whole = drawing();
    out.reserve(whole.size());
    for (const DrawingEntity& e : whole.entities)
        out << e.kindText();
    return out;
}

double DrawingStore::distanceTo(double x, double y) const
{
    return drawings().distanceToAny(QPointF(x, y));
}

void DrawingStore::append(const DrawingEntity& entity, int owner)
{
    drawings().append(owner, entity);
    refresh();
}

void DrawingStore::setDrawingOf(int owner, const Drawing& drawing)
{
    drawings().setInView(owner, drawing);
    refresh();
}

void DrawingStore::removeOwner(int owner)
{
    drawings().remove(owner);
    refresh();
}

void DrawingStore::clear()
{
    drawings().clear();
    refresh();
}

void DrawingStore::refresh()
{
    const DrawingSet& set = drawings();
    // An empty set counts as shown when no plottable exists; otherwise the plottable must still be
    // on the plot, or it is redrawn.
    const bool shown = set.isEmpty() ? !m_outlines : m_outlines && m_plot->hasPlottable(m_outlines.data());
    if (shown && m_drawnSet == &set && m_drawnRevision == set.revision())
        return;
    m_drawnSet = &set;
    m_drawnRevision = set.revision();
    const Drawing whole = set.wholeInView();
    if (whole.isEmpty()) {
        if (m_outlines && m_plot->hasPlottable(m_outlines.data())) {
            // Removal goes through PlotWidget when the plot is one, else directly through
            // QCustomPlot.
            if (PlotWidget* plot = PlotWidget::of(m_plot))
                plot->removePlottable(m_outlines.data());
            else
                m_plot->removePlottable(m_outlines.data());
        }
        m_outlines = nullptr;
        return;
    }
    if (!m_outlines) {
        // Not a legend entry: the plot's legend is for traces.
        const bool autoLegend = m_plot->autoAddPlottableToLegend();
        // The legend setting is restored right after, so traces added later still get entries.
        m_plot->setAutoAddPlottableToLegend(false);
        m_outlines = new OutlineShapes(m_plot);
        m_plot->setAutoAddPlottableToLegend(autoLegend);
    }
    QVector<OutlineShape> shapes;
    shapes.reserve(whole.size());
    // Shapes are appended in entity order, so outline i stays entity i.
    for (const DrawingEntity& e : whole.entities)
        shapes.append(outlineOf(e));
    m_outlines->setShapes(shapes);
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
    // params hold centre x, y, then a radius (ellipse: two semi-axes); e.g. centre (10, 5), radius
    // 2 gives the box (8, 7)–(12, 3), top above bottom.
    const double a = std::abs(v[2]);
    const double b = entity.kind == DrawingKind::Ellipse && v.size() >= 4 ? std::abs(v[3]) : a;
    shape.a = QPointF(cx - a, cy + b);
    shape.b = QPointF(cx + a, cy - b);
    // Only an arc's params 3 and 4 (start and end degrees) set angles; circles and ellipses keep
    // the shape's own.
    if (entity.kind == DrawingKind::Arc && v.size() >= 5)
        arcSixteenths(v[3], v[4], &shape.startAngle, &shape.spanAngle);
    return shape;
}

double distanceToDrawing(const QCustomPlot* plot, double x, double y)
{
    const DrawingStore* store = DrawingStore::find(plot);
    // Without a store the plot has no drawings, hence noDistance.
    return store ? store->distanceTo(x, y) : noDistance;
}
