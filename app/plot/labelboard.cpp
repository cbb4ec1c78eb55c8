#include "labelboard.h"

#include "outlineshapes.h"
#include "plotwidget.h"
#include "qcpitemarc.h"
#include "tracecurve.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace
{

// Curve points drawn within this many pixels of each other are one piece to keep clear of.
constexpr double kClusterPixels = 2.0;

bool finitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

void pushLook(QVector<double>* out, double v)
{
    out->append(std::isfinite(v) ? v : 1.5e308);
}

bool layerShown(const QCPLayerable* layerable)
{
    return layerable->visible() && (!layerable->layer() || layerable->layer()->visible());
}

// The plottables whose line a label keeps clear of: shown curves and graphs drawn with a line.
bool drawsLine(const QCPAbstractPlottable* p)
{
    if (!p || !layerShown(p) || p->pen().style() == Qt::NoPen)
        return false;
    if (auto* curve = qobject_cast<const QCPCurve*>(p))
        return curve->lineStyle() != QCPCurve::lsNone;
    if (auto* graph = qobject_cast<const QCPGraph*>(p))
        return graph->lineStyle() != QCPGraph::lsNone;
    return false;
}

// The axes' transform of a plottable's (key, value) points to the screen.
struct PlottableScreen {
    explicit PlottableScreen(const QCPAbstractPlottable* p) : keyAxis(p->keyAxis()), valueAxis(p->valueAxis())
    {
        vertical = keyAxis && keyAxis->orientation() == Qt::Vertical;
    }
    bool valid() const { return keyAxis && valueAxis; }
    QPointF toPixel(QPointF kv) const
    {
        return vertical ? QPointF(valueAxis->coordToPixel(kv.y()), keyAxis->coordToPixel(kv.x()))
                        : QPointF(keyAxis->coordToPixel(kv.x()), valueAxis->coordToPixel(kv.y()));
    }
    // A screen rectangle as a (key, value) rectangle.
    QRectF toPlot(const QRectF& r) const
    {
        auto back = [&](QPointF px) {
            return vertical ? QPointF(keyAxis->pixelToCoord(px.y()), valueAxis->pixelToCoord(px.x()))
                            : QPointF(keyAxis->pixelToCoord(px.x()), valueAxis->pixelToCoord(px.y()));
        };
        return QRectF(back(r.topLeft()), back(r.bottomRight())).normalized();
    }
    const QCPAxis* keyAxis;
    const QCPAxis* valueAxis;
    bool vertical = false;
};

} // namespace

LabelBoard* LabelBoard::of(QCustomPlot* plot)
{
    if (!plot)
        return nullptr;
    if (auto* board = plot->findChild<LabelBoard*>(QString(), Qt::FindDirectChildrenOnly))
        return board;
    return new LabelBoard(plot);
}

LabelBoard::LabelBoard(QCustomPlot* plot) : QObject(plot), plot(plot), settling(new LabelSettling(this))
{
    connect(plot, &QCustomPlot::afterLayout, this, &LabelBoard::relayout);
    connect(settling, &LabelSettling::rested, this, &LabelBoard::rested);
    connect(settling, &LabelSettling::unclear, this, &LabelBoard::unclear);
}

bool LabelBoard::isSettling() const
{
    return settling->state() != LabelSettling::State::Resting;
}

bool LabelBoard::isResting() const
{
    return settling->state() == LabelSettling::State::Resting;
}

int LabelBoard::unclearLabels() const
{
    return settling->unclearLabels();
}

bool LabelBoard::settleNow()
{
    return settling->finishNow();
}

void LabelBoard::setHeld(bool on, bool replot)
{
    if (held == on)
        return;
    held = on;
    if (!held && replot)
        plot->replot(QCustomPlot::rpQueuedReplot);
}

void LabelBoard::add(LabelPlacer* placer)
{
    if (!placers.contains(placer)) {
        settling->stop(true);
        placers.append(placer);
    }
}

void LabelBoard::remove(LabelPlacer* placer)
{
    if (placers.removeAll(placer) > 0)
        settling->stop(true);
}

QList<const LabelPlacer*> LabelBoard::labels() const
{
    QList<const LabelPlacer*> out;
    for (const LabelPlacer* p : placers)
        out.append(p);
    return out;
}

bool LabelBoard::isKept(const QCPAbstractItem* item) const
{
    for (const LabelPlacer* p : placers)
        if (item == p->label.data() || item == p->leader.data())
            return true;
    return false;
}

const CurveIndex& LabelBoard::indexOf(QCPAbstractPlottable* plottable)
{
    CurveEntry& entry = curves[plottable];
    if (entry.plottable != plottable) {
        entry = CurveEntry();
        entry.plottable = plottable;
    }
    // Outside a round (a label placed at once) the points are checked at every use: they may
    // have changed since (a levelling turns the trace, then its measurements are placed).
    if (!inRound || entry.checkedInRound != round) {
        const quint64 fingerprint = curveFingerprint(plottable);
        if (fingerprint != entry.fingerprint || entry.checkedInRound < 0) {
            entry.fingerprint = fingerprint;
            // A trace's curve keeps the index of its points (made with them, or once for its hit
            // test too).
            if (auto* trace = qobject_cast<TraceCurve*>(plottable))
                entry.index = trace->pointIndex();
            else if (auto* curve = qobject_cast<QCPCurve*>(plottable))
                entry.index = CurveIndex::of(*curve->data(),
                                             [](const QCPCurveData& d) { return QPointF(d.key, d.value); });
            else if (auto* graph = qobject_cast<QCPGraph*>(plottable))
                entry.index = CurveIndex::of(*graph->data(),
                                             [](const QCPGraphData& d) { return QPointF(d.key, d.value); });
        }
        entry.checkedInRound = round;
    }
    return entry.index;
}

QRectF LabelBoard::curveBox(QCPAbstractPlottable* plottable)
{
    const PlottableScreen screen(plottable);
    if (!screen.valid())
        return QRectF();
    const QRectF bounds = indexOf(plottable).bounds();
    if (bounds.isNull() && bounds.topLeft().isNull())
        return QRectF();
    const QPointF a = screen.toPixel(bounds.topLeft());
    const QPointF b = screen.toPixel(bounds.bottomRight());
    if (!finitePoint(a) || !finitePoint(b))
        return QRectF();
    const double half = std::max(1.0, plottable->pen().widthF());
    return QRectF(a, b).normalized().adjusted(-half, -half, half, half);
}

PlotObstacles LabelBoard::obstacles(QCPItemText* label, const QList<QCPAbstractItem*>& own,
                                    const QRectF& region)
{
    PlotObstacles result;
    if (!region.isValid())
        return result;
    // The selection marker follows the pointer: where it points now is no place to keep clear of.
    const PlotWidget* widget = PlotWidget::of(plot);
    const QCPAbstractItem* marker = widget ? widget->selectionMarker() : nullptr;
    for (int i = 0; i < plot->itemCount(); ++i) {
        QCPAbstractItem* item = plot->item(i);
        if (!item || item == label || item == marker || own.contains(item) || !layerShown(item) ||
            unplaced.contains(item))
            continue;
        if (auto* text = qobject_cast<QCPItemText*>(item)) {
            if (text->text().trimmed().isEmpty())
                continue;
            const QPolygonF corners = TextBoxShape::corners(text);
            const QRectF box = corners.boundingRect();
            if (finitePoint(box.topLeft()) && finitePoint(box.bottomRight()) && box.intersects(region))
                result.texts.append(corners);
            continue;
        }
        for (const StrokeShape& s : itemStrokes(item))
            if (QRectF(s.from, s.to)
                    .normalized()
                    .adjusted(-s.halfWidth, -s.halfWidth, s.halfWidth, s.halfWidth)
                    .intersects(region))
                result.strokes.append(s);
    }
    if (!keepOuts.isEmpty()) {
        // The regions kept out, for a label whose element lies outside them.
        QPointF element;
        bool hasElement = false;
        for (const LabelPlacer* p : qAsConst(placers))
            if (p->label.data() == label) {
                hasElement = p->elementPixel(&element);
                break;
            }
        for (const std::function<QRectF()>& keptOut : qAsConst(keepOuts)) {
            const QRectF box = keptOut();
            if (!box.isValid() || !finitePoint(box.topLeft()) || !finitePoint(box.bottomRight()) ||
                !box.intersects(region))
                continue;
            if (hasElement && box.adjusted(-1.5, -1.5, 1.5, 1.5).contains(element))
                continue;
            result.texts.append(QPolygonF(box));
        }
    }
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* plottable = plot->plottable(i);
        // A drawing's outlines are lines too (a band's value on the outline was crossed by it).
        if (auto* outlines = qobject_cast<const OutlineShapes*>(plottable)) {
            result.strokes += outlineStrokes(outlines, region);
            continue;
        }
        if (!drawsLine(plottable))
            continue;
        const PlottableScreen screen(plottable);
        if (!screen.valid())
            continue;
        const double halfWidth = std::max(1.0, plottable->pen().widthF()) / 2.0;
        indexOf(plottable).pieces(
            screen.toPlot(region), [&screen](QPointF kv) { return screen.toPixel(kv); }, kClusterPixels,
            [&](const CurveIndex::Piece& piece) {
                result.strokes.append({piece.from, piece.to, halfWidth + piece.radius});
            });
    }
    return result;
}

QVector<double> LabelBoard::viewLook() const
{
    QVector<double> out;
    out << plot->viewport().width() << plot->viewport().height();
    for (const QCPAxisRect* rect : plot->axisRects()) {
        out << rect->left() << rect->top() << rect->width() << rect->height();
        for (const QCPAxis* axis : rect->axes())
            out << axis->range().lower << axis->range().upper << (axis->rangeReversed() ? 1.0 : 0.0)
                << double(axis->scaleType());
    }
    return out;
}

QHash<QCPAbstractItem*, LabelBoard::ItemLook> LabelBoard::itemLooks() const
{
    QHash<QCPAbstractItem*, ItemLook> looks;
    const PlotWidget* widget = PlotWidget::of(plot);
    const QCPAbstractItem* marker = widget ? widget->selectionMarker() : nullptr;
    QSet<const QCPAbstractItem*> kept;
    for (const LabelPlacer* p : placers) {
        kept.insert(p->label.data());
        kept.insert(p->leader.data());
    }
    for (int i = 0; i < plot->itemCount(); ++i) {
        QCPAbstractItem* item = plot->item(i);
        if (!item || item == marker || kept.contains(item))
            continue;
        ItemLook look;
        const bool shown = layerShown(item);
        look.look << (shown ? 1.0 : 0.0);
        if (shown) {
            for (QCPItemPosition* position : item->positions()) {
                const QPointF pixel = position->pixelPosition();
                pushLook(&look.look, pixel.x());
                pushLook(&look.look, pixel.y());
            }
            if (auto* text = qobject_cast<QCPItemText*>(item))
                look.look << double(qHash(text->text())) << double(text->positionAlignment())
                          << text->rotation() << text->font().pointSizeF();
            else if (auto* line = qobject_cast<QCPItemLine*>(item))
                look.look << line->pen().widthF() << double(line->head().style())
                          << double(line->tail().style());
            else if (auto* arc = qobject_cast<QCPItemArc*>(item))
                look.look << arc->startAngle << arc->spanAngle << arc->pen().widthF();
        }
        looks.insert(item, look);
    }
    return looks;
}

namespace
{

// The pixels an item covers (its strokes, or its text); empty when hidden or nowhere.
QRectF itemBox(QCPAbstractItem* item)
{
    QRectF box;
    if (auto* text = qobject_cast<QCPItemText*>(item)) {
        if (!layerShown(item))
            return box;
        box = TextBoxShape::corners(text).boundingRect();
        return finitePoint(box.topLeft()) && finitePoint(box.bottomRight()) ? box : QRectF();
    }
    for (const StrokeShape& s : itemStrokes(item))
        box = box.united(QRectF(s.from, s.to)
                             .normalized()
                             .adjusted(-s.halfWidth - 1, -s.halfWidth - 1, s.halfWidth + 1, s.halfWidth + 1));
    return box;
}

} // namespace

void LabelBoard::relayout()
{
    ++round;
    inRound = true;
    for (auto it = curves.begin(); it != curves.end();)
        it = it->plottable ? std::next(it) : curves.erase(it);
    // What lays items out at this scale first, so the labels are placed among them as they stand.
    const QList<int> stepKeys = layoutSteps.keys();
    for (int key : stepKeys)
        if (layoutSteps.contains(key))
            layoutSteps.value(key)();

    if (held) {
        settling->stop(true);
        inRound = false;
        return;
    }
    const QVector<double> view = viewLook();
    const bool viewChanged = view != lastView;
    QVector<Changed> changed;
    QHash<QCPAbstractItem*, ItemLook> items = itemsNow(viewChanged, &changed);
    QHash<const QCPAbstractPlottable*, QPair<quint64, QRectF>> curvesNow =
        curvesNowAndChanged(viewChanged, &changed);
    const int placed = placeAgain(viewChanged, changed);
    settling->roundDone(placed, viewChanged || !changed.isEmpty());
    lastView = view;
    lastItems = items;
    lastCurves = curvesNow;
    inRound = false;
}

QHash<QCPAbstractItem*, LabelBoard::ItemLook> LabelBoard::itemsNow(bool viewChanged,
                                                                   QVector<Changed>* changed) const
{
    // What moved, appeared or went since the last round, as the pixels it covered and covers.
    QHash<QCPAbstractItem*, ItemLook> items = itemLooks();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const auto before = lastItems.constFind(it.key());
        if (before != lastItems.constEnd() && before->look == it->look) {
            it->box = before->box;
            continue;
        }
        it->box = itemBox(it.key());
        if (viewChanged)
            continue;
        if (before != lastItems.constEnd())
            changed->append({before->box, it.key()});
        changed->append({it->box, it.key()});
    }
    if (!viewChanged)
        for (auto it = lastItems.constBegin(); it != lastItems.constEnd(); ++it)
            if (!items.contains(it.key()))
                changed->append({it->box, nullptr});
    return items;
}

QHash<const QCPAbstractPlottable*, QPair<quint64, QRectF>>
LabelBoard::curvesNowAndChanged(bool viewChanged, QVector<Changed>* changed)
{
    QHash<const QCPAbstractPlottable*, QPair<quint64, QRectF>> curvesNow;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* plottable = plot->plottable(i);
        if (!drawsLine(plottable))
            continue;
        const quint64 fingerprint = curveFingerprint(plottable);
        const auto before = lastCurves.constFind(plottable);
        if (!viewChanged && before != lastCurves.constEnd() && before->first == fingerprint) {
            curvesNow.insert(plottable, *before);
            continue;
        }
        const QRectF box = curveBox(plottable);
        curvesNow.insert(plottable, {fingerprint, box});
        if (viewChanged)
            continue;
        if (before != lastCurves.constEnd())
            changed->append({before->second, nullptr});
        changed->append({box, nullptr});
    }
    if (!viewChanged)
        for (auto it = lastCurves.constBegin(); it != lastCurves.constEnd(); ++it)
            if (!curvesNow.contains(it.key()))
                changed->append({it->second, nullptr});
    return curvesNow;
}

int LabelBoard::placeAgain(bool viewChanged, const QVector<Changed>& changed)
{
    // Each label once, in the order they were made.
    QVector<QRectF> moved;
    int placed = 0;
    bool searched = false;
    const QList<LabelPlacer*> order = placers;
    // Those whose own look or the view changed stand where they stood first (moved as their
    // elements moved), so each looks at the others where they are to stay, not where they stood
    // a moment ago (at another scale, in another font): a label keeps its place while clear.
    QSet<const LabelPlacer*> ownChange;
    for (LabelPlacer* p : order)
        if (p->label && (viewChanged || p->chosen < 0 || p->ownLook() != p->placedLook)) {
            ownChange.insert(p);
            p->standAtKept();
        }
    for (LabelPlacer* p : order) {
        if (!placers.contains(p) || !p->label)
            continue;
        bool again = ownChange.contains(p);
        for (int i = 0; i < changed.size() && !again; ++i) {
            const Changed& c = changed.at(i);
            if (c.item &&
                std::any_of(p->lines.cbegin(), p->lines.cend(),
                            [&](const QPointer<QCPAbstractItem>& own) { return own.data() == c.item; }))
                continue; // its own lines: their change is in its own look
            again = c.box.intersects(p->reach);
        }
        // A label that found no free place looks again when another label moved near it.
        for (int i = 0; i < moved.size() && !again && p->chosenOverlaps; ++i)
            again = moved.at(i).intersects(p->reach);
        if (!again) {
            if (!p->standsAsPlaced())
                p->apply(p->chosenSpotAsApplied, p->chosenScreenShift);
            p->showLeader(p->chosenWithLeader, p->leaderEnd);
            continue;
        }
        if (!searched)
            settling->stop(false);
        searched = true;
        const QRectF before = TextBoxShape::corners(p->label).boundingRect();
        p->place();
        // A label with nowhere to stand (no spot) is looked at again every round, but is no
        // change that the labels come to rest after.
        if (p->chosen >= 0)
            ++placed;
        const QRectF after = TextBoxShape::corners(p->label).boundingRect();
        if (before != after)
            moved << before << after;
    }
    // A label placed now that found no free place may have one once it looks thoroughly, or
    // once the labels are placed anew with it first: the board's settling (LabelSettling) takes
    // it from here. A replot that changes nothing places none and costs none.
    return placed;
}

int LabelBoard::addLayoutStep(std::function<void()> step)
{
    layoutSteps.insert(++lastStepKey, std::move(step));
    return lastStepKey;
}

void LabelBoard::removeLayoutStep(int key)
{
    layoutSteps.remove(key);
}

int LabelBoard::addKeepOut(std::function<QRectF()> region)
{
    keepOuts.insert(++lastStepKey, std::move(region));
    return lastStepKey;
}

void LabelBoard::removeKeepOut(int key)
{
    keepOuts.remove(key);
}

QVector<QPointF> LabelBoard::otherElements(const LabelPlacer* placer, const QRectF& region) const
{
    QVector<QPointF> out;
    const QRectF near = region.adjusted(-LabelPlacer::kLeaderReach, -LabelPlacer::kLeaderReach,
                                        LabelPlacer::kLeaderReach, LabelPlacer::kLeaderReach);
    for (const LabelPlacer* p : placers) {
        QPointF pixel;
        if (p == placer || (placer->group && p->group == placer->group) || !p->elementPixel(&pixel))
            continue;
        if (near.contains(pixel))
            out.append(pixel);
    }
    return out;
}
