/*
 * Keeps each owner's drawing in millimetres in a heap Entry reached through a map, with a separate
 * vector holding the placement order. DrawingView converts between that frame and the display: it
 * applies the levelling rotation and shift, then the unit factor, or only the factor for an
 * unfitted drawing. Every change to a drawing or to the view bumps m_revision. Drawing changes go
 * through Entry::set, which drops the entry's lazily built DrawingIndex. A fit runs in three
 * steps: prepareFit copies into a DrawingFitJob, the static runFit searches, and applyFit writes
 * back only while the job still matches.
 */
#include "drawingset.h"

#include "drawingfit.h"
#include "drawingindex.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr double radToDeg = 180.0 / M_PI;

} // namespace

struct DrawingSet::Entry {
    Drawing mm;
    bool fitted = false;
    QString title;
    // Built at the first distance asked, dropped with every change of `mm`.
    mutable std::unique_ptr<DrawingIndex> index;

    // The index is built on first use from the current mm. It is mutable, so const distance
    // queries can fill it.
    const DrawingIndex& indexed() const
    {
        if (!index)
            index = std::make_unique<DrawingIndex>(mm);
        return *index;
    }
    void set(const Drawing& d)
    {
        // The index is dropped before the drawing changes, so the next query rebuilds it from the
        // new entities.
        index.reset();
        mm = d;
    }
};

QPointF DrawingView::toView(QPointF mm, bool levelled) const
{
    if (levelled) {
        const double c = std::cos(rotation), s = std::sin(rotation);
        // Example: with rotation π/2, shift (1, 0) and 1000 per mm, (1, 0) turns to (0, 1), shifts
        // to (1, 1) and is drawn at (1000, 1000).
        mm = QPointF(c * mm.x() - s * mm.y(), s * mm.x() + c * mm.y()) + shift;
    }
    return mm * perMillimetre;
}

QPointF DrawingView::fromView(QPointF view, bool levelled) const
{
    // This undoes toView in reverse order: the unit factor, then the shift, then the transposed
    // rotation, which is its inverse. With the view above, (1000, 1000) comes back to (1, 0).
    QPointF mm = view / perMillimetre;
    if (levelled) {
        const QPointF d = mm - shift;
        const double c = std::cos(rotation), s = std::sin(rotation);
        mm = QPointF(c * d.x() + s * d.y(), -s * d.x() + c * d.y());
    }
    return mm;
}

Drawing DrawingView::toView(const Drawing& mm, bool levelled) const
{
    Drawing d = mm;
    // Neutral steps are skipped, so an identity view returns a plain copy.
    if (levelled && (rotation != 0.0 || !shift.isNull())) {
        d.rotate(rotation * radToDeg, QPointF(0, 0));
        d.translate(shift.x(), shift.y());
    }
    if (perMillimetre != 1.0)
        d.scale(perMillimetre);
    return d;
}

Drawing DrawingView::fromView(const Drawing& view, bool levelled) const
{
    Drawing d = view;
    if (perMillimetre != 1.0)
        d.scale(1.0 / perMillimetre);
    if (levelled && (rotation != 0.0 || !shift.isNull())) {
        d.translate(-shift.x(), -shift.y());
        d.rotate(-rotation * radToDeg, QPointF(0, 0));
    }
    return d;
}

DrawingSet::DrawingSet() = default;

void DrawingSet::setView(const DrawingView& view)
{
    // An identical view leaves the revision as it is, so anything drawn from it needs no redraw.
    if (view.perMillimetre == m_view.perMillimetre && view.rotation == m_view.rotation &&
        view.shift == m_view.shift)
        return;
    m_view = view;
    ++m_revision;
}
DrawingSet::~DrawingSet() = default;

DrawingSet::Entry* DrawingSet::entry(int owner) const
{
    const auto it = m_entries.find(owner);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void DrawingSet::place(int owner, const Drawing& mm, const QString& source)
{
    ++m_revision;
    // Replacing an owner removes it first, so the owner moves to the end of m_order.
    remove(owner);
    auto e = std::make_unique<Entry>();
    e->mm = mm;
    const QString fileName = QFileInfo(source).fileName();
    if (!fileName.isEmpty()) {
        // The count grows with every import of a file name and is never lowered. Placing plate.dxf
        // twice gives «plate.dxf» and then «plate.dxf» (2). An empty source leaves both the title
        // and the count untouched.
        const int n = ++m_imports[fileName];
        e->title = QStringLiteral("«%1»").arg(fileName);
        if (n > 1)
            e->title += QStringLiteral(" (%1)").arg(n);
    }
    m_entries.emplace(owner, std::move(e));
    m_order.push_back(owner);
}

void DrawingSet::append(int owner, const DrawingEntity& viewEntity)
{
    Entry* e = entry(owner);
    if (!e) {
        place(owner, Drawing());
        e = entry(owner);
    }
    Drawing one;
    one.entities.append(viewEntity);
    Drawing d = e->mm;
    // The entity passes through the owner's own frame: levelled when the entry is fitted,
    // otherwise only divided by the unit factor.
    d.entities += m_view.fromView(one, e->fitted).entities;
    e->set(d);
    ++m_revision;
}

bool DrawingSet::remove(int owner)
{
    if (m_entries.erase(owner) == 0)
        return false;
    ++m_revision;
    // m_entries and m_order are kept in step, and every owner in one is in the other.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), owner), m_order.end());
    return true;
}

void DrawingSet::clear()
{
    ++m_revision;
    m_entries.clear();
    m_order.clear();
}

QString DrawingSet::title(int owner) const
{
    const Entry* e = entry(owner);
    return e ? e->title : QString();
}

bool DrawingSet::isFitted(int owner) const
{
    const Entry* e = entry(owner);
    return e && e->fitted;
}

QList<int> DrawingSet::owners() const
{
    return QList<int>(m_order.begin(), m_order.end());
}

int DrawingSet::size() const
{
    int n = 0;
    for (const auto& e : m_entries)
        n += e.second->mm.size();
    return n;
}

Drawing DrawingSet::drawingOf(int owner) const
{
    const Entry* e = entry(owner);
    return e ? e->mm : Drawing();
}

Drawing DrawingSet::inView(int owner) const
{
    const Entry* e = entry(owner);
    return e ? m_view.toView(e->mm, e->fitted) : Drawing();
}

Drawing DrawingSet::wholeInView() const
{
    Drawing whole;
    for (int owner : m_order)
        whole.entities += inView(owner).entities;
    return whole;
}

void DrawingSet::setInView(int owner, const Drawing& view)
{
    Entry* e = entry(owner);
    // An entity count that differs from the stored one is taken as another drawing and ignored.
    if (!e || e->mm.size() != view.size())
        return;
    e->set(m_view.fromView(view, e->fitted));
    ++m_revision;
}

double DrawingSet::fit(int owner, QPointF tracePoint, QPointF drawingPoint, const QVector<QPointF>& trace)
{
    DrawingFitJob job = prepareFit(owner, tracePoint, drawingPoint, trace);
    if (!job.valid)
        return std::numeric_limits<double>::quiet_NaN();
    runFit(job);
    return applyFit(job);
}

DrawingFitJob DrawingSet::prepareFit(int owner, QPointF tracePoint, QPointF drawingPoint,
                                     const QVector<QPointF>& trace) const
{
    DrawingFitJob job;
    const Entry* e = entry(owner);
    if (!e || e->mm.isEmpty() || trace.isEmpty())
        return job;
    // In millimetres of the view's frame (levelled as the trace is shown): the search's steps
    // and its end are the same whatever the display unit.
    const double k = m_view.perMillimetre;
    job.valid = true;
    job.owner = owner;
    job.view = m_view;
    // The drawing goes to the view and back without levelling. This gives the drawing as shown,
    // divided only by the unit factor, so drawing and trace share one mm frame.
    job.drawing = m_view.fromView(m_view.toView(e->mm, e->fitted), false);
    job.points.reserve(trace.size());
    for (const QPointF& p : trace)
        job.points.append(p / k);
    job.anchor = tracePoint / k;
    // Example: with 1000 per mm, tracePoint (5000, 0) and drawingPoint (3000, 0) give anchor (5,
    // 0) and a move of (2, 0).
    const QPointF moved = job.anchor - drawingPoint / k;
    job.drawing.translate(moved.x(), moved.y());
    return job;
}

void DrawingSet::runFit(DrawingFitJob& job)
{
    if (!job.valid)
        return;
    fitDrawingRotation(job.drawing, job.anchor, job.points, job.control.get());
    // Everything is already in mm, so the shift search gets a unit factor of 1.0. Its return is
    // the error that applyFit hands back.
    job.error = fitDrawingShift(job.drawing, 1.0, job.points, job.control.get());
    // Progress is set to complete only for a run that was not stopped.
    if (!job.stopped())
        job.control->permille = 1000;
}

double DrawingSet::applyFit(const DrawingFitJob& job)
{
    Entry* e = entry(job.owner);
    if (!job.valid || job.stopped() || !e || e->mm.size() != job.drawing.size())
        return std::numeric_limits<double>::quiet_NaN();
    // Kept in the trace's own frame: it follows the levelling from now on.
    e->fitted = true;
    // This uses the job's view, not m_view. toView without levelling restores display units, and
    // fromView with levelling removes the levelling in force when the fit was asked, leaving the
    // trace's own frame.
    e->set(job.view.fromView(job.view.toView(job.drawing, false), true));
    ++m_revision;
    return job.error;
}

double DrawingSet::distanceInFrame(const Entry& e, QPointF viewPoint) const
{
    if (e.mm.isEmpty())
        return noDistance;
    // Rotation and shift keep distances, so a distance in the mm frame times the factor is the
    // distance in display units. noDistance is passed on unscaled so it stays a marker.
    const double d = e.indexed().distanceTo(m_view.fromView(viewPoint, e.fitted));
    return d >= noDistance ? noDistance : d * m_view.perMillimetre;
}

double DrawingSet::distanceTo(int owner, QPointF viewPoint) const
{
    const Entry* e = entry(owner);
    return e ? distanceInFrame(*e, viewPoint) : noDistance;
}

double DrawingSet::distanceToAny(QPointF viewPoint) const
{
    double best = noDistance;
    for (const auto& e : m_entries)
        best = std::min(best, distanceInFrame(*e.second, viewPoint));
    return best;
}

int DrawingSet::nearestTo(const QVector<QPointF>& viewPoints) const
{
    if (viewPoints.isEmpty())
        return -1;
    // Below what a deviation shows (six decimals in mm): two such drawings read alike.
    const double tie = 1e-6 * m_view.perMillimetre;
    int best = -1;
    double bestMean = 0;
    for (int owner : m_order) {
        const Entry& e = *entry(owner);
        double sum = 0;
        for (const QPointF& p : viewPoints) {
            const double d = distanceInFrame(e, p);
            // A single point out of reach rules the owner out, because the infinite sum makes its
            // mean non-finite.
            if (!(d < noDistance)) {
                sum = std::numeric_limits<double>::infinity();
                break;
            }
            sum += d;
        }
        const double mean = sum / viewPoints.size();
        // A later owner takes a tie: owners come in the order they were placed.
        if (!std::isfinite(mean) || (best >= 0 && mean > bestMean + tie))
            continue;
        // Example with 1 per mm: means of 0.5 and then 0.5000005 go to the second owner. bestMean
        // stays 0.5 through the min, so a third owner must still come within 1e-6 of 0.5.
        bestMean = best < 0 ? mean : std::min(mean, bestMean);
        best = owner;
    }
    return best;
}
