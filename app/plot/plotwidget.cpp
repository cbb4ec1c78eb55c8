#include "plotwidget.h"

#include "curvehit.h"
#include "rangeselectionrect.h"
#include "ticklabels.h"

#include <QDebug>
#include <QMultiMap>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{

const char* const kRegisteredProperty = "zn_curve_registered";
// Misuse messages carry the signature of the registry function the callers know.
const char* const kRegisterSignature = "bool QCustomPlot::registerCurve(QCPCurve*)";
const char* const kCurveSignature = "QCPCurve* QCustomPlot::curve(int) const";
const int kSystemFlags = PlotWidget::iKeepSelections | PlotWidget::iRangeSelection;

// Reaches the selection hooks the library keeps protected for its own QCustomPlot.
struct LayerableAccess : QCPLayerable {
    static QCP::Interaction category(const QCPLayerable* l)
    {
        return (l->*(&LayerableAccess::selectionCategory))();
    }
    static void select(QCPLayerable* l, QMouseEvent* event, bool additive, const QVariant& details,
                       bool* changed)
    {
        (l->*(&LayerableAccess::selectEvent))(event, additive, details, changed);
    }
    static void deselect(QCPLayerable* l, bool* changed) { (l->*(&LayerableAccess::deselectEvent))(changed); }
};

QCP::SelectionRectMode libraryRectMode(int mode)
{
    switch (mode) {
    case PlotWidget::srmZoom:
        return QCP::srmZoom;
    case PlotWidget::srmSelect:
        return QCP::srmSelect;
    case PlotWidget::srmSelectRealtime:
    case PlotWidget::srmCustom:
        return QCP::srmCustom;
    default:
        return QCP::srmNone;
    }
}

} // namespace

PlotWidget::PlotWidget(QWidget* parent) : QCustomPlot(parent)
{
    addLayer(QStringLiteral("overlay2"), layer(QStringLiteral("overlay")), limAbove);
    layer(QStringLiteral("overlay2"))->setMode(QCPLayer::lmBuffered);
    setCurrentLayer(QStringLiteral("main"));
    auto* rect = new RangeSelectionRect(this);
    QCustomPlot::setSelectionRect(rect);
    rect->setLayer(QStringLiteral("overlay")); // where the library keeps its own, repainted alone
    // Tick labels that never repeat nor crowd, whatever the number format a window gives an axis.
    for (QCPAxis* axis : axisRect()->axes()) {
        QSharedPointer<DistinctLabelTicker> ticker(new DistinctLabelTicker);
        ticker->setTickCount(axis->ticker()->tickCount());
        ticker->setTickOrigin(axis->ticker()->tickOrigin());
        ticker->setTickStepStrategy(axis->ticker()->tickStepStrategy());
        ticker->setAxis(axis);
        axis->setTicker(ticker);
        // Tick marks stand outside the axis rectangle, in the room between it and their numbers,
        // so the rectangle and the numbers keep their places: inside they would lie under the
        // values a measurement puts by the plot's edge. (Below a horizontal axis the library
        // lays two pixels more out for ticks that point outwards.)
        const int tickLength = axis->tickLengthIn();
        axis->setTickLength(0, tickLength);
        axis->setSubTickLength(0, axis->subTickLengthIn());
        axis->setTickLabelPadding(axis->tickLabelPadding() - tickLength -
                                  (axis->orientation() == Qt::Horizontal ? 2 : 0));
    }
    // The library computes the ticks before it lays the axes out: an axis that came out shorter
    // or longer (a resize, wider labels on the other axis) gets ticks for its final length, so
    // its labels keep their room.
    connect(this, &QCustomPlot::afterLayout, this, &PlotWidget::refreshStaleTicks);
}

void PlotWidget::refreshStaleTicks()
{
    for (QCPAxisRect* r : axisRects()) {
        const QList<QCPAxis*> axes = r->axes();
        const bool stale = std::any_of(axes.begin(), axes.end(), [](QCPAxis* a) {
            auto* ticker = dynamic_cast<DistinctLabelTicker*>(a->ticker().data());
            return ticker && ticker->laidOutAnew();
        });
        if (stale)
            r->update(QCPLayoutElement::upPreparation);
    }
}

void PlotWidget::layOutAxesOnly()
{
    // Those who place things after a layout (labels, scales) do so at the replot that follows.
    const QSignalBlocker quiet(this);
    updateLayout();
    refreshStaleTicks();
}

void PlotWidget::layOutWithoutDrawing()
{
    if (replotsHeld())
        return;
    updateLayout();
}

PlotWidget::~PlotWidget() = default;

// ---------------------------------------------------------------- replot batches

// The library skips a replot asked for while one runs (a signal looping back); a batch uses
// that same guard, so every way into a replot is left out while it lives.
PlotWidget::ReplotBatch::ReplotBatch(std::initializer_list<PlotWidget*> plots)
{
    for (PlotWidget* p : plots) {
        if (!p)
            continue;
        mPlots.append(p);
        if (p->mReplotHolds++ == 0) {
            p->mHoldStoppedReplots = !p->mReplotting;
            p->mReplotting = true;
        }
    }
}

PlotWidget::ReplotBatch::~ReplotBatch()
{
    for (const QPointer<PlotWidget>& p : qAsConst(mPlots)) {
        if (!p || --p->mReplotHolds > 0 || !p->mHoldStoppedReplots)
            continue;
        p->mReplotting = false;
        p->replot(rpRefreshHint);
    }
}

void PlotWidget::ReplotBatch::dismiss()
{
    for (const QPointer<PlotWidget>& p : qAsConst(mPlots))
        if (p && --p->mReplotHolds == 0 && p->mHoldStoppedReplots) {
            p->mReplotting = false;
            // A queued replot that came due while held returned at the library's guard and left
            // its flag set: every later queued replot would then be dropped as already queued
            // (a tab shown while its curves were made stayed blank until a wheel step). The
            // caller replots next, queued or at once.
            p->mReplotQueued = false;
        }
    mPlots.clear();
}

// ---------------------------------------------------------------- curve registry

void PlotWidget::syncCurves() const
{
    for (auto it = mCurves.begin(); it != mCurves.end();) {
        if (it->isNull())
            it = mCurves.erase(it);
        else
            ++it;
    }
    // The library appends every new plottable to its list, so new curves come in creation order.
    for (int i = 0; i < plottableCount(); ++i) {
        QCPCurve* c = qobject_cast<QCPCurve*>(const_cast<PlotWidget*>(this)->plottable(i));
        if (c && !c->property(kRegisteredProperty).toBool()) {
            c->setProperty(kRegisteredProperty, true);
            mCurves.append(c);
        }
    }
}

bool PlotWidget::registerCurve(QCPCurve* curve)
{
    if (!curve) {
        qDebug() << kRegisterSignature << "passed graph is zero";
        return false;
    }
    syncCurves();
    if (mCurves.contains(curve)) {
        qDebug() << kRegisterSignature << "graph already registered with this QCustomPlot";
        return false;
    }
    if (curve->parentPlot() != this) {
        qDebug() << kRegisterSignature << "graph belongs to another QCustomPlot";
        return false;
    }
    curve->setProperty(kRegisteredProperty, true);
    mCurves.append(curve);
    return true;
}

QCPCurve* PlotWidget::curve(int index) const
{
    syncCurves();
    if (index < 0 || index >= mCurves.size()) {
        qDebug() << kCurveSignature << "index out of bounds:" << index;
        return nullptr;
    }
    return mCurves.at(index).data();
}

int PlotWidget::curveCount() const
{
    syncCurves();
    return mCurves.size();
}

bool PlotWidget::removePlottable(QCPAbstractPlottable* plottable)
{
    if (!hasPlottable(plottable))
        return QCustomPlot::removePlottable(plottable); // the library's message and false
    mCurves.removeOne(qobject_cast<QCPCurve*>(plottable));
    return QCustomPlot::removePlottable(plottable);
}

bool PlotWidget::removePlottable(int index)
{
    return index >= 0 && index < plottableCount() ? removePlottable(plottable(index))
                                                  : QCustomPlot::removePlottable(index);
}

// ---------------------------------------------------------------- interactions

void PlotWidget::setInteractions(int interactions)
{
    mSystemInteractions = interactions & kSystemFlags;
    QCustomPlot::setInteractions(QCP::Interactions(QFlag(interactions & ~kSystemFlags)));
    applySystemFlags();
}

void PlotWidget::setInteraction(int interaction, bool enabled)
{
    const int current = int(mInteractions) | mSystemInteractions;
    setInteractions(enabled ? current | interaction : current & ~interaction);
}

QCP::Interactions PlotWidget::interactions() const
{
    return QCP::Interactions(QFlag(int(mInteractions) | mSystemInteractions));
}

bool PlotWidget::hasInteraction(int interaction) const
{
    return interaction != 0 && (int(interactions()) & interaction) == interaction;
}

void PlotWidget::applySystemFlags()
{
    if (mSystemInteractions & iRangeSelection)
        createSelectionMarker();
    else
        deleteSelectionMarker();
}

// ---------------------------------------------------------------- selection marker

void PlotWidget::createSelectionMarker()
{
    if (mSelectionMarker)
        return;
    auto* marker = new QCPItemLine(this);
    mSelectionMarker = marker;
    marker->setLayer(QStringLiteral("overlay2"));
    marker->setSelectable(false);
    marker->setPen(QPen(QBrush(Qt::gray), 1.0, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
    marker->setHead(QCPLineEnding(QCPLineEnding::esLineArrow, 8, 10, false));
    marker->setTail(QCPLineEnding(QCPLineEnding::esNone));
    // Until its first snap the line would sit at its default place, (0, 0) to (1, 1): a stray
    // arrow on a new plot. It is drawn once it points at a curve.
    mSelectionMarkerWanted = true;
    mSelectionMarkerSnapped = false;
    marker->setVisible(false);
    replot(rpRefreshHint);
    qDebug() << "created selection marker";
    if (RangeSelectionRect* r = rangeSelectionRect())
        r->setRectVisible(false);
}

void PlotWidget::deleteSelectionMarker()
{
    if (!mSelectionMarker)
        return;
    removeItem(mSelectionMarker.data());
    mSelectionMarker = nullptr;
    replot(rpRefreshHint);
    qDebug() << "deleted selection marker";
    if (RangeSelectionRect* r = rangeSelectionRect())
        r->setRectVisible(true);
}

void PlotWidget::setSelectionMarkerVisible(bool visible)
{
    mSelectionMarkerWanted = visible;
    if (mSelectionMarker)
        mSelectionMarker->setVisible(visible && mSelectionMarkerSnapped);
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    if (mSystemInteractions & iRangeSelection) {
        // Clearing the plot's items deletes the marker too; the mode still wants one.
        if (!mSelectionMarker)
            createSelectionMarker();
        snapSelectionMarker(event->pos());
    }
    event->accept();
}

void PlotWidget::wheelEvent(QWheelEvent* event)
{
    struct Held {
        QPointer<QCPAxis> axis;
        double coord;
        double pixel;
    };
    QVector<Held> held;
    const QPointF pos = event->position();
    // A trace point a few pixels from the pointer is the point the operator zooms at (a corner):
    // it keeps its place on screen, so a deep zoom never loses the trace. Else the point under
    // the pointer keeps its place.
    constexpr double kWheelSnap = 4.0;
    QPointer<QCPCurve> snapCurve;
    QPointF snapCoord, snapPixel;
    syncCurves();
    const CurveHit hit = nearestCurveHit(mCurves, pos.toPoint(), kWheelSnap + 1.0);
    if (hit.curve && hit.index >= 0 && hit.index < hit.curve->data()->size() && hit.curve->keyAxis() &&
        hit.curve->valueAxis()) {
        const auto point = hit.curve->data()->at(hit.index);
        const QPointF pixel = hit.curve->coordsToPixels(point->key, point->value);
        if (std::hypot(pixel.x() - pos.x(), pixel.y() - pos.y()) <= kWheelSnap) {
            snapCurve = hit.curve;
            snapCoord = QPointF(point->key, point->value);
            snapPixel = pixel;
        }
    }
    QCPAxisRect* zoomed = axisRectAt(pos);
    if (!interactions().testFlag(QCP::iRangeZoom))
        zoomed = nullptr;
    if (QCPAxisRect* rect = zoomed) {
        for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
            if (!rect->rangeZoom().testFlag(o))
                continue;
            for (QCPAxis* axis : rect->rangeZoomAxes(o)) {
                if (!axis || axis->scaleType() != QCPAxis::stLinear)
                    continue;
                const bool horizontal = axis->orientation() == Qt::Horizontal;
                const double pixel = horizontal ? pos.x() : pos.y();
                if (snapCurve && axis == snapCurve->keyAxis())
                    held.append({axis, snapCoord.x(), horizontal ? snapPixel.x() : snapPixel.y()});
                else if (snapCurve && axis == snapCurve->valueAxis())
                    held.append({axis, snapCoord.y(), horizontal ? snapPixel.x() : snapPixel.y()});
                else
                    held.append({axis, axis->pixelToCoord(pixel), pixel});
            }
        }
    }
    if (replotsHeld()) {
        zoomAt(zoomed, event);
        return;
    }
    // The plot is drawn once, after the zoom and the corrections: each round only lays the axes
    // out, its labels placed at that one replot (a long trace and its labels are not drawn and
    // placed three or four times for one wheel step).
    ReplotBatch once({this});
    zoomAt(zoomed, event);
    if (held.isEmpty())
        return;
    // Each layout may change the labels again (a shifted range writes other digits): a few rounds.
    for (int round = 0; round < 3; ++round) {
        layOutAxesOnly();
        bool moved = false;
        for (const Held& h : qAsConst(held)) {
            if (!h.axis)
                continue;
            const double drift = h.axis->pixelToCoord(h.pixel) - h.coord;
            if (std::isfinite(drift) && std::abs(h.axis->coordToPixel(h.coord) - h.pixel) > 0.01) {
                h.axis->moveRange(-drift);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

void PlotWidget::zoomAt(QCPAxisRect* rect, QWheelEvent* event)
{
    // The axes of the rectangle zoom together about the pointer, as the library zooms them over
    // the rectangle. Near an axis (its tick marks reach into the rectangle, its tick labels stand
    // beside it) the library would zoom that axis alone: a step in near the rectangle's edge that
    // widens the tick labels, then a step out at the same place, now over the labels, would not
    // give the view back (nor keep the contour's equal scale).
    if (!rect) {
        QCustomPlot::wheelEvent(event);
        return;
    }
    const QPointF pos = event->position();
    emit mouseWheel(event);
    const double steps = event->angleDelta().y() / 120.0;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        if (!rect->rangeZoom().testFlag(o))
            continue;
        const double factor = std::pow(rect->rangeZoomFactor(o), steps);
        for (QCPAxis* axis : rect->rangeZoomAxes(o))
            if (axis)
                axis->scaleRange(factor, axis->pixelToCoord(o == Qt::Horizontal ? pos.x() : pos.y()));
    }
    event->accept();
    replot();
}

void PlotWidget::resizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event)
    setViewport(rect());
    replot(rpQueuedReplot);
}

void PlotWidget::snapSelectionMarker(const QPoint& pos)
{
    syncCurves();
    const CurveHit best = nearestCurveHit(mCurves, pos);
    if (best.curve && mSelectionMarker && xAxis && yAxis) {
        mSelectionMarker->start->setCoords(xAxis->pixelToCoord(pos.x()), yAxis->pixelToCoord(pos.y()));
        const auto point = best.curve->data()->at(best.index);
        mSelectionMarker->end->setCoords(point->key, point->value);
        mSelectionMarkerIndex = best.index;
        mSelectionMarkerCurve = best.curve;
        mSelectionMarkerSnapped = true;
        mSelectionMarker->setVisible(mSelectionMarkerWanted);
    } else if (mSelectionMarker) {
        // Nothing to point at from here (off the axis rectangle, no selectable curve): an arrow
        // left from an earlier place would no longer start at the pointer.
        mSelectionMarkerSnapped = false;
        mSelectionMarker->setVisible(false);
    }
    // A replot queued already draws the marker too; its layer drawn now would often be the
    // whole plot drawn (a layer given new items since its last drawing is drawn with the rest).
    if (mReplotQueued)
        return;
    if (QCPLayer* l = layer(QStringLiteral("overlay2")))
        l->replot();
}

void PlotWidget::leaveEvent(QEvent* event)
{
    QCustomPlot::leaveEvent(event);
    mSelectionMarkerSnapped = false; // drawn again from the next move over the plot
    if (mSelectionMarker && mSelectionMarker->visible()) {
        mSelectionMarker->setVisible(false);
        if (QCPLayer* l = layer(QStringLiteral("overlay2")))
            l->replot();
    }
}

// ---------------------------------------------------------------- selection rectangle

RangeSelectionRect* PlotWidget::rangeSelectionRect() const
{
    return qobject_cast<RangeSelectionRect*>(selectionRect());
}

void PlotWidget::connectRealtime()
{
    if (!mSelectionRect)
        return;
    mRealtimeConnections << connect(mSelectionRect, &QCPSelectionRect::accepted, this,
                                    [this](const QRect& r, QMouseEvent* e) { processRectSelection(r, e); });
    mRealtimeConnections << connect(mSelectionRect, &QCPSelectionRect::changed, this,
                                    [this](const QRect& r, QMouseEvent* e) { processRectSelection(r, e); });
}

void PlotWidget::disconnectRealtime()
{
    for (const QMetaObject::Connection& c : qAsConst(mRealtimeConnections))
        disconnect(c);
    mRealtimeConnections.clear();
}

void PlotWidget::setSelectionRectMode(int mode)
{
    if (mode < srmNone || mode > srmCustom) {
        qDebug() << Q_FUNC_INFO << "unknown selection rect mode:" << mode;
        return;
    }
    disconnectRealtime();
    QCustomPlot::setSelectionRectMode(libraryRectMode(mode));
    mSystemRectMode = SelectionRectMode(mode);
    if (mSystemRectMode == srmSelectRealtime)
        connectRealtime();
}

void PlotWidget::setSelectionRect(QCPSelectionRect* selectionRect)
{
    disconnectRealtime();
    QCustomPlot::setSelectionRect(selectionRect);
    if (selectionRect && mSystemRectMode == srmSelectRealtime)
        connectRealtime();
    if (RangeSelectionRect* r = rangeSelectionRect())
        r->setRectVisible(!mSelectionMarker);
}

void PlotWidget::pickRangeCurve(const QRect& rect, QMouseEvent* event)
{
    RangeSelectionRect* r = rangeSelectionRect();
    if (!r || r->pickedCurve())
        return;
    syncCurves();
    if (mCurves.isEmpty())
        return;
    // The corner of the press's x and the cursor's y, the drag's bottom-left before normalising.
    const QPoint corner(rect.left(), rect.bottom());
    const CurveHit hit = nearestCurveHit(mCurves, corner, selectionTolerance());
    // The range starts at the point nearest to where the curve was picked, so that it also
    // starts at the press when the first call comes only with the release (srmSelect).
    Q_UNUSED(event)
    if (hit.curve)
        r->setPickedCurve(hit.curve, corner);
}

void PlotWidget::processRectSelection(QRect rect, QMouseEvent* event)
{
    using Candidate = QPair<QCPAbstractPlottable*, QCPDataSelection>;
    bool selectionStateChanged = false;

    if (mInteractions.testFlag(QCP::iSelectPlottables)) {
        const bool rangeMode = mSystemInteractions & iRangeSelection;
        if (rangeMode)
            pickRangeCurve(rect, event);

        const QRectF rectF(rect.normalized());
        if (QCPAxisRect* affectedAxisRect = axisRectAt(rectF.topLeft())) {
            QMultiMap<int, Candidate> candidates; // by number of selected points
            if (rangeMode) {
                RangeSelectionRect* r = rangeSelectionRect();
                QCPCurve* picked = r ? r->pickedCurve() : nullptr;
                if (!picked)
                    return; // nothing picked yet: no change, no replot
                const int a = curveIndexAt(picked, r->pickedPos());
                const int b = curveIndexAt(picked, event->pos());
                // The larger index is the exclusive end; equal ends select no point at all.
                const QCPDataSelection selection =
                    a == b ? QCPDataSelection() : QCPDataSelection(QCPDataRange(qMin(a, b), qMax(a, b)));
                candidates.insert(selection.dataPointCount(), Candidate(picked, selection));
            } else {
                for (QCPAbstractPlottable* plottable : affectedAxisRect->plottables()) {
                    if (QCPPlottableInterface1D* iface = plottable->interface1D()) {
                        const QCPDataSelection selection = iface->selectTestRect(rectF, true);
                        if (!selection.isEmpty())
                            candidates.insert(selection.dataPointCount(), Candidate(plottable, selection));
                    }
                }
            }

            if (!mInteractions.testFlag(QCP::iMultiSelect) && candidates.size() > 1) {
                auto it = candidates.begin();
                while (it != candidates.end() - 1)
                    it = candidates.erase(it);
            }

            const bool additive = event->modifiers().testFlag(mMultiSelectModifier);
            if (!(mSystemInteractions & iKeepSelections)) {
                for (QCPLayer* l : qAsConst(mLayers)) {
                    for (QCPLayerable* layerable : l->children()) {
                        if ((candidates.isEmpty() || candidates.constBegin()->first != layerable) &&
                            mInteractions.testFlag(LayerableAccess::category(layerable))) {
                            bool changed = false;
                            LayerableAccess::deselect(layerable, &changed);
                            selectionStateChanged |= changed;
                        }
                    }
                }
            }

            auto it = candidates.constEnd();
            while (it != candidates.constBegin()) {
                --it;
                if (mInteractions.testFlag(LayerableAccess::category(it.value().first))) {
                    bool changed = false;
                    LayerableAccess::select(it.value().first, event, additive,
                                            QVariant::fromValue(it.value().second), &changed);
                    selectionStateChanged |= changed;
                }
            }
        }
    }

    if (selectionStateChanged) {
        emit selectionChangedByUser();
        replot(rpQueuedReplot);
    } else if (mSelectionRect) {
        mSelectionRect->layer()->replot();
    }
}
