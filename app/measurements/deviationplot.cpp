#include "deviationplot.h"

#include "labelboard.h"
#include "labelplacement.h"
#include "plotwidget.h"
#include "threadhandoff.h"
#include "ticksscale.h"
#include "tracecurve.h"

#include <constants.h>
#include <numberformat.h>
#include <settings.h>

#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Pixels between the band's right edge and its scale labels.
constexpr double kScaleLabelOffset = 6.0;
// How far out past strokes beside the band its values may stand (pixels), the ticks reaching out
// to them.
constexpr double kFarthestScale = 2.0 * LabelPlacer::kLeaderReach;

// What runs before each build away (holdBuildsAway), read on the window's thread.
std::function<void()>& buildHold()
{
    static std::function<void()> hold;
    return hold;
}

} // namespace

// The deviation bands of one plot in the order they were made (a child of the plot, found by
// its name): a band's scale keeps clear of the scales of those laid out before it.
class DeviationPlot::PlotBands : public QObject
{
public:
    static PlotBands* of(QObject* plot, bool make)
    {
        if (!plot)
            return nullptr;
        auto* found = plot->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly);
        if (found || !make)
            return static_cast<PlotBands*>(found);
        return new PlotBands(plot);
    }
    QVector<const DeviationPlot*> list;
    bool away = false; // long bands are made on a worker
    // Those waiting for every band to be ready (whenBandsReady).
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiters;
    bool ready() const
    {
        return std::none_of(list.begin(), list.end(), [](const DeviationPlot* b) { return b->building(); });
    }
    void tellIfReady()
    {
        if (waiters.empty() || !ready())
            return;
        const auto told = std::move(waiters);
        waiters.clear();
        for (const auto& waiter : told)
            if (waiter.first)
                waiter.second();
    }

private:
    explicit PlotBands(QObject* plot) : QObject(plot) { setObjectName(name()); }
    static QString name() { return QStringLiteral("zn-deviation-bands"); }
};

DeviationPlot::DeviationPlot(PlotWidget* plot) : plot(plot)
{
    if (!plot)
        return;
    // A trace curve draws long series reduced to the visible pixel columns.
    deviationCurve = new TraceCurve(plot->xAxis, plot->yAxis);
    deviationCurve->setSelectable(QCP::stNone);
    deviationCurve->setAntialiased(false);
    applyCurvePen();
    startGuide = new QCPItemLine(plot);
    endGuide = new QCPItemLine(plot);
    for (QCPItemLine* guide : {startGuide, endGuide}) {
        guide->setPen(blackPen);
        guide->setLayer(QStringLiteral("background"));
        guide->setSelectable(false);
    }
    PlotBands::of(plot, true)->list.append(this);
    board = LabelBoard::of(plot);
    layoutStep = board->addLayoutStep([this] {
        refreshCurve();
        layoutScale();
    });
}

DeviationPlot::~DeviationPlot()
{
    *self = nullptr; // a build still running ends unseen
    if (board)
        board->removeLayoutStep(layoutStep);
    if (!plot)
        return;
    if (PlotBands* bands = PlotBands::of(plot, false)) {
        bands->list.removeAll(this);
        bands->tellIfReady();
    }
    removeTicks();
    if (plot->hasItem(startGuide))
        plot->removeItem(startGuide);
    if (plot->hasItem(endGuide))
        plot->removeItem(endGuide);
    if (deviationCurve && plot->hasPlottable(deviationCurve))
        plot->removePlottable(deviationCurve);
}

void DeviationPlot::setHighlighted(bool on)
{
    if (!plot)
        return;
    startGuide->setPen(on ? greenPen : blackPen);
    endGuide->setPen(on ? greenPen : blackPen);
}

void DeviationPlot::setAnchors(QPointF bs, QPointF be, QPointF cs, QPointF ce)
{
    baseStart = bs;
    baseEnd = be;
    curveStart = cs;
    curveEnd = ce;
    if (!plot)
        return;
    startGuide->start->setCoords(curveStart);
    startGuide->end->setCoords(baseStart);
    endGuide->start->setCoords(curveEnd);
    endGuide->end->setCoords(baseEnd);
    startGuide->setVisible(true);
    endGuide->setVisible(true);
}

bool DeviationPlot::View::operator==(const View& o) const
{
    return folds == o.folds && xOffset == o.xOffset && xScale == o.xScale && yOffset == o.yOffset &&
           yScale == o.yScale && lo == o.lo && hi == o.hi;
}

DeviationPlot::View DeviationPlot::currentView() const
{
    // As the curve maps its points when it draws them (tracecurve.cpp).
    View view;
    if (!plot)
        return view;
    const QCPAxis* x = deviationCurve->keyAxis();
    const QCPAxis* y = deviationCurve->valueAxis();
    if (!x || !y || x->scaleType() != QCPAxis::stLinear || y->scaleType() != QCPAxis::stLinear ||
        x->orientation() != Qt::Horizontal || !x->axisRect())
        return view;
    const QRect clip = x->axisRect()->rect();
    if (clip.width() <= 0 || clip.height() <= 0)
        return view;
    view.folds = true;
    view.xOffset = x->coordToPixel(0.0);
    view.xScale = x->coordToPixel(1.0) - view.xOffset;
    view.yOffset = y->coordToPixel(0.0);
    view.yScale = y->coordToPixel(1.0) - view.yOffset;
    view.lo = clip.left() - 1;
    view.hi = clip.right() + 1;
    return view;
}

void DeviationPlot::makeBandsAway(PlotWidget* plot)
{
    if (PlotBands* bands = PlotBands::of(plot, true))
        bands->away = true;
}

bool DeviationPlot::bandsReady(const PlotWidget* plot)
{
    const PlotBands* bands = PlotBands::of(const_cast<PlotWidget*>(plot), false);
    return !bands || bands->ready();
}

void DeviationPlot::whenBandsReady(PlotWidget* plot, QObject* context, std::function<void()> then)
{
    PlotBands* bands = PlotBands::of(plot, false);
    if (!bands || bands->ready()) {
        then();
        return;
    }
    bands->waiters.emplace_back(context, std::move(then));
}

void DeviationPlot::holdBuildsAway(std::function<void()> hold)
{
    buildHold() = std::move(hold);
}

void DeviationPlot::setCurve(Builder build, qint64 points, Current stands)
{
    if (!plot)
        return;
    builder = std::move(build);
    builderPoints = builder ? points : 0;
    current = builder ? std::move(stands) : Current();
    builtFor = currentView();
    makePoints(true);
}

void DeviationPlot::refreshCurve()
{
    if (!plot || !builder)
        return;
    const View view = currentView();
    if (view == builtFor)
        return;
    builtFor = view;
    makePoints(false);
}

void DeviationPlot::makePoints(bool anew)
{
    ++buildNumber;
    const PlotBands* bands = PlotBands::of(plot, false);
    if (!builder || (current && !current())) {
        awayBuild = 0;
        showPoints(Points());
        readyMaybe();
        return;
    }
    if (builderPoints < kAwayFrom || !bands || !bands->away) {
        awayBuild = 0;
        showPoints(builder(builtFor));
        readyMaybe();
        return;
    }
    // The points shown meanwhile are the band's last ones while they stand where the new band
    // does, about as long (a stretch moved, the plot zoomed); a band elsewhere or of another
    // length (another stretch, another unit) shows none until its own are made.
    if (anew) {
        const double from = std::min(curveStart.x(), curveEnd.x());
        const double to = std::max(curveStart.x(), curveEnd.x());
        const double span = curveMaxX - curveMinX;
        const bool alike =
            curveMinX <= to && curveMaxX >= from && span <= 2.0 * (to - from) && to - from <= 2.0 * span;
        if (!alike)
            showPoints(Points());
    }
    awayBuild = buildNumber;
    // A build under way ends first: the newest band is made then (a drag's moves in between
    // cost no build each).
    if (!buildRunning)
        startBuild();
}

void DeviationPlot::startBuild()
{
    buildRunning = true;
    const int number = buildNumber;
    auto made = std::make_shared<Points>();
    const Builder build = builder;
    const View view = builtFor;
    const std::function<void()> hold = buildHold();
    const QFuture<void> done = ThreadHandOff::run(QThreadPool::globalInstance(), [build, view, made, hold] {
        if (hold)
            hold();
        *made = build(view);
        ThreadHandOff::give(made.get());
    });
    auto* watcher = new QFutureWatcher<void>(plot);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, alive = self, number, made] {
        watcher->deleteLater();
        ThreadHandOff::take(made.get());
        DeviationPlot* band = *alive;
        if (!band)
            return; // gone
        band->buildRunning = false;
        if (band->plot)
            band->buildEnded(number, *made);
    });
    watcher->setFuture(done);
}

void DeviationPlot::buildEnded(int number, const Points& points)
{
    if (awayBuild == 0)
        return; // no band is awaited (cleared, or made at once since)
    if (number != buildNumber) {
        startBuild(); // asked again meanwhile: the newest is made now
        return;
    }
    awayBuild = 0;
    // Points of an input that changed meanwhile are never shown.
    showPoints(current && !current() ? Points() : points);
    plot->replot(QCustomPlot::rpQueuedReplot);
    readyMaybe();
}

void DeviationPlot::readyMaybe()
{
    if (PlotBands* bands = PlotBands::of(plot, false))
        bands->tellIfReady();
}

void DeviationPlot::showPoints(const Points& band)
{
    curveMinX = band.minX;
    curveMaxX = band.maxX;
    deviationCurve->data()->set(band.points, true);
    markPointsChanged(deviationCurve);
}

void DeviationPlot::clearBand()
{
    if (!plot)
        return;
    builder = nullptr;
    current = nullptr;
    ++buildNumber; // a build still running is dropped
    awayBuild = 0;
    deviationCurve->data()->clear();
    markPointsChanged(deviationCurve);
    curveMinX = std::numeric_limits<double>::quiet_NaN();
    curveMaxX = std::numeric_limits<double>::quiet_NaN();
    removeTicks();
    readyMaybe();
}

void DeviationPlot::clear()
{
    if (!plot)
        return;
    clearBand();
    startGuide->setVisible(false);
    endGuide->setVisible(false);
}

void DeviationPlot::drawDeviationScale(double low, double high, double height, const QString& unit)
{
    if (!plot)
        return;
    const TickScale scale = tickScale(low, high);
    const double range = high - low;
    QVector<double> heights;
    QStringList texts;
    for (double g : scale.ticks) {
        heights.append((g - low) / range * height + baseEnd.y());
        texts.append(tickLabel(g, scale.step));
    }
    drawScale(scale.ticks, heights, texts, height, unit);
}

void DeviationPlot::drawFlatScale(double value, int decimals, double height, const QString& unit)
{
    if (!plot)
        return;
    if (!std::isfinite(value) || !std::isfinite(height)) {
        removeTicks();
        return;
    }
    // One value reads with its unit on one line.
    drawScale({value}, {baseEnd.y()}, {fixedNumberText(value, decimals) + unit}, height, QString());
}

void DeviationPlot::drawScale(const QVector<double>& values, const QVector<double>& heights,
                              const QStringList& texts, double height, const QString& unit)
{
    bandHeight = height;
    // As many ticks as shown, with the unit as shown (a band following the cursor): the same
    // items take the new values, their placers stay.
    const bool sameItems = !tickLines.isEmpty() && tickLines.size() == values.size() &&
                           (unitText != nullptr) == !unit.isEmpty() &&
                           int(tickPlacers.size()) == tickLabels.size();
    if (!sameItems)
        removeTicks();
    tickHeights.clear();
    for (int i = 0; i < values.size(); ++i) {
        const double y = heights.at(i);
        QCPItemLine* line = sameItems ? tickLines.at(i) : new QCPItemLine(plot);
        QCPItemText* label = sameItems ? tickLabels.at(i) : new QCPItemText(plot);
        if (!sameItems) {
            line->setSelectable(false);
            label->setSelectable(false);
            label->setLayer(QStringLiteral("overlay"));
            tickLines.append(line);
            tickLabels.append(label);
        }
        line->start->setCoords(baseEnd.x(), y);
        line->end->setCoords(baseEnd.x() - 0.02 * height, y);
        label->setText(texts.at(i));
        tickHeights.append(y);
    }
    tickValues = values;
    if (!sameItems) {
        if (!tickLines.isEmpty() && !unit.isEmpty()) {
            unitText = new QCPItemText(plot);
            unitText->setSelectable(false);
            unitText->setLayer(QStringLiteral("overlay"));
        }
        makePlacers();
    }
    if (unitText)
        unitText->setText(unit);
    layoutScale();
    applyCurvePen();
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void DeviationPlot::makePlacers()
{
    // The ends of the scale first, then its unit, then the values between: each of them is placed
    // clear of those before it, so the ends and the unit get the first choice.
    tickPlacers.clear();
    tickPlacers.resize(tickLabels.size());
    const int n = tickLabels.size();
    QVector<int> order;
    if (n > 0)
        order << n - 1;
    if (n > 1)
        order << 0;
    auto make = [this](QCPItemText* label, QCPItemLine* line) {
        auto placer = std::make_unique<LabelPlacer>(label, QList<QCPAbstractItem*>{line});
        placer->setGroup(this);
        return placer;
    };
    for (int i : qAsConst(order))
        tickPlacers[i] = make(tickLabels.at(i), tickLines.at(i));
    if (unitText)
        unitPlacer = make(unitText, tickLines.at(n - 1));
    for (int i = 1; i + 1 < n; ++i) {
        tickPlacers[i] = make(tickLabels.at(i), tickLines.at(i));
        tickPlacers[i]->setOptional(true);
    }
}

bool DeviationPlot::hasScale() const
{
    return plot && !tickLabels.isEmpty() && tickLabels.size() == tickValues.size() &&
           tickLines.size() == tickLabels.size() && tickHeights.size() == tickLines.size() &&
           int(tickPlacers.size()) == tickLabels.size() && QRectF(plot->axisRect()->rect()).isValid();
}

double DeviationPlot::tickEnd(const ScaleSide& side) const
{
    if (side.shift <= 0.0)
        return side.edge;
    const double edgePixel = plot->xAxis->coordToPixel(side.edge);
    return plot->xAxis->pixelToCoord(edgePixel + (side.right ? side.shift : -side.shift));
}

QVector<LabelSpot> DeviationPlot::valueSpots(const ScaleSide& side, const ShownValues& shown, int i,
                                             double height) const
{
    // Beside its tick off the band (an end value also a line further out), else over the band.
    const double offset = side.right ? kScaleLabelOffset : -kScaleLabelOffset;
    const Qt::Alignment outward = side.right ? Qt::AlignLeft : Qt::AlignRight;
    const Qt::Alignment inward = side.right ? Qt::AlignRight : Qt::AlignLeft;
    const bool end = i == shown.top || i == shown.bottom;
    const QPointF tick(tickEnd(side), tickHeights.at(i));
    QVector<LabelSpot> spots{{tick, outward | Qt::AlignVCenter, QPointF(offset, 0)}};
    if (end && shown.top != shown.bottom)
        spots.append({tick, outward | Qt::AlignVCenter, QPointF(offset, i == shown.top ? -height : height)});
    spots.append({tick, inward | Qt::AlignVCenter, QPointF(-offset, 0)});
    return spots;
}

QVector<LabelSpot> DeviationPlot::unitSpots(const ScaleSide& side, const ShownValues& shown,
                                            double height) const
{
    // Above the top value, else below the bottom one, a label's gap from it.
    const double offset = side.right ? kScaleLabelOffset : -kScaleLabelOffset;
    const Qt::Alignment outward = side.right ? Qt::AlignLeft : Qt::AlignRight;
    const Qt::Alignment inward = side.right ? Qt::AlignRight : Qt::AlignLeft;
    const double half = height / 2.0 + LabelPlacer::kLabelGap + 1.5;
    const QPointF topTick(tickEnd(side), tickHeights.at(shown.top));
    const QPointF bottomTick(tickEnd(side), tickHeights.at(shown.bottom));
    return {{topTick, outward | Qt::AlignBottom, QPointF(offset, -half)},
            {bottomTick, outward | Qt::AlignTop, QPointF(offset, half)},
            {topTick, inward | Qt::AlignBottom, QPointF(-offset, -half)}};
}

void DeviationPlot::layoutScale()
{
    if (!hasScale())
        return;
    sideObstacles.reset();
    const ScaleSide side = scaleSide();
    laidColumn = scaleColumn(side);
    laidSide = side.clear ? std::optional<ScaleSide>(side) : std::nullopt;
    // Past another band's scale, or past strokes where the values would stand, the ticks reach
    // out to where the values stand.
    const double end = tickEnd(side);
    for (int i = 0; i < tickLines.size(); ++i) {
        const double tickLength = 0.02 * std::abs(bandHeight);
        tickLines.at(i)->start->setCoords(end, tickHeights.at(i));
        tickLines.at(i)->end->setCoords(side.edge + (side.right ? -tickLength : tickLength),
                                        tickHeights.at(i));
    }
    const ShownValues shown = shownValues(side);
    // The values' own size, not the smaller one a placer may stand a value in: the spots made
    // from it would otherwise change with the place taken, and the value be placed again.
    const double height = QFontMetricsF(labelOwnerFont(tickLabels.first())).height();
    // Each placer places its value as it is given its spots: the top and the bottom value first,
    // then the unit, then the values between, which keep clear of those (a value between placed
    // first would take an end's place beside its tick).
    QVector<int> between;
    for (int i = 0; i < tickLabels.size(); ++i) {
        const bool isEnd = i == shown.top || i == shown.bottom;
        tickPlacers.at(i)->setOptional(!isEnd);
        if (!shown.wanted.at(i)) {
            tickLabels.at(i)->setVisible(false);
            tickPlacers.at(i)->setSpots({});
        } else if (!isEnd) {
            between << i;
        }
    }
    auto placeValue = [&](int i, bool isEnd) {
        LabelPlacer* placer = tickPlacers.at(i).get();
        // An end where no spot is clear stands where the placer finds room near the tick, joined
        // to it by a leader; a value between shows beside its tick or not at all.
        if (isEnd) {
            tickLabels.at(i)->setVisible(true);
            placer->setElement(QPointF(end, tickHeights.at(i)));
        } else {
            const double none = std::numeric_limits<double>::quiet_NaN();
            placer->setElement(QPointF(none, none));
        }
        placer->setSpots(valueSpots(side, shown, i, height));
    };
    if (shown.top >= 0)
        placeValue(shown.top, true);
    if (shown.bottom >= 0 && shown.bottom != shown.top)
        placeValue(shown.bottom, true);
    // On a clear side the unit and the values between are offered only the spots found clear of
    // everything else and of the ends: the unit's element is the tick it then stands at (a
    // place below the bottom value is no place near the top tick), and a value between with no
    // such spot does not show (it never stands off its tick).
    std::optional<PlotObstacles> around;
    if (side.clear && shown.top >= 0 && sideObstacles) {
        around = std::move(sideObstacles);
        standsClear(tickLabels.at(shown.top), valueSpots(side, shown, shown.top, height), &*around);
        if (shown.bottom != shown.top)
            standsClear(tickLabels.at(shown.bottom), valueSpots(side, shown, shown.bottom, height), &*around);
    }
    if (unitPlacer) {
        // With no tick in view, not shown.
        unitText->setVisible(shown.top >= 0);
        if (shown.top < 0) {
            unitPlacer->setSpots({});
        } else {
            QVector<LabelSpot> spots = unitSpots(side, shown, height);
            if (around) {
                const QVector<LabelSpot> clear = clearSpots(unitText, spots, &*around);
                if (!clear.isEmpty())
                    spots = clear;
            }
            unitPlacer->setElement(spots.first().anchor);
            unitPlacer->setSpots(spots);
        }
    }
    for (int i : qAsConst(between)) {
        if (!around) {
            placeValue(i, false);
            continue;
        }
        const QVector<LabelSpot> clear =
            clearSpots(tickLabels.at(i), valueSpots(side, shown, i, height), &*around);
        if (clear.isEmpty()) {
            tickLabels.at(i)->setVisible(false);
            tickPlacers.at(i)->setSpots({});
            continue;
        }
        const double none = std::numeric_limits<double>::quiet_NaN();
        tickPlacers.at(i)->setElement(QPointF(none, none));
        tickPlacers.at(i)->setSpots(clear);
    }
}

DeviationPlot::ScaleSide DeviationPlot::scaleSide() const
{
    // The band's two ends on screen: the scale stands on the right one, its labels to the right,
    // when they fit there; else on the left one; else on the side with more room (the placer then
    // finds each label a place). A curve that reaches past an end (a stretch running back on
    // itself) moves that end out.
    const QCPAxis* x = plot->xAxis;
    const QRectF bounds = QRectF(plot->axisRect()->rect());
    const bool endOnRight = x->coordToPixel(baseEnd.x()) >= x->coordToPixel(baseStart.x());
    double rightX = endOnRight ? baseEnd.x() : baseStart.x();
    double leftX = endOnRight ? baseStart.x() : baseEnd.x();
    for (double cx : {curveMinX, curveMaxX}) {
        if (std::isnan(cx))
            continue;
        if (x->coordToPixel(cx) > x->coordToPixel(rightX))
            rightX = cx;
        if (x->coordToPixel(cx) < x->coordToPixel(leftX))
            leftX = cx;
    }
    double widest = 0.0;
    QVector<QCPItemText*> texts(tickLabels.begin(), tickLabels.end());
    if (unitText)
        texts.append(unitText);
    for (QCPItemText* t : qAsConst(texts)) {
        const QPolygonF corners = TextBoxShape(t).cornersAt(QPointF(), Qt::AlignLeft | Qt::AlignTop);
        widest = std::max(widest, corners.boundingRect().width());
    }
    const double need = widest + kScaleLabelOffset + 1.0;
    const double rightRoom = bounds.right() - x->coordToPixel(rightX);
    const double leftRoom = x->coordToPixel(leftX) - bounds.left();
    const ScaleSide right{rightX, true, need};
    const ScaleSide left{leftX, false, need};
    const bool rightFirst = rightRoom >= need || (leftRoom < need && rightRoom >= leftRoom);
    if (const std::optional<ScaleSide> clear = clearScaleSide(right, left, rightFirst))
        return *clear;
    const ScaleSide first = rightFirst ? right : left;
    const ScaleSide second = rightFirst ? left : right;
    // Two bands' values never share a column: a side where a scale laid out before stands
    // across this one's heights gives way to the other side, when that one is free and has
    // room; else the values stand further out, past the scales there.
    if (!takenBy(scaleColumn(first)).isValid())
        return first;
    const double secondRoom = rightFirst ? leftRoom : rightRoom;
    if (!takenBy(scaleColumn(second)).isValid() && secondRoom >= need)
        return second;
    ScaleSide out = first;
    const double edge = x->coordToPixel(out.edge);
    for (int i = 0; i < 4; ++i) {
        const QRectF taken = takenBy(scaleColumn(out));
        if (!taken.isValid())
            break;
        out.shift = out.right ? taken.right() + 4.0 - edge : edge - taken.left() + 4.0;
    }
    return out;
}

std::optional<DeviationPlot::ScaleSide>
DeviationPlot::clearScaleSide(const ScaleSide& right, const ScaleSide& left, bool rightFirst) const
{
    // The scale's values stand beside its ticks, clear of the other measurements' lines, arcs
    // and labels and of the curves: on the side kept while it stays clear, else on the first
    // side (then the other) right at the band, else a text height further out each time (the
    // ticks reaching out to them), out to a leader's reach. Never where an earlier band's scale
    // stands. None clear: the caller's choice, and the placers find what room there is.
    if (!board || tickLabels.isEmpty())
        return std::nullopt;
    // What stands beside each side, gathered once a side (the side kept, only out to its column);
    // the obstacles of the side found are kept for the layout that follows.
    std::optional<PlotObstacles> around[2];
    auto tryOn = [&](ScaleSide side, const PlotObstacles& near) -> std::optional<ScaleSide> {
        if (takenBy(scaleColumn(side)).isValid())
            return std::nullopt;
        PlotObstacles trial = near;
        if (!endsClearOn(side, &trial))
            return std::nullopt;
        side.clear = true;
        sideObstacles = near;
        return side;
    };
    if (laidSide) {
        ScaleSide kept = laidSide->right ? right : left;
        kept.shift = laidSide->shift;
        if (const auto side = tryOn(kept, obstaclesBeside(kept, kept.shift)))
            return side;
    }
    const ScaleSide first = rightFirst ? right : left;
    const ScaleSide second = rightFirst ? left : right;
    const double step = scaleStep();
    const int steps = int(kFarthestScale / step);
    for (int k = 0; k <= steps; ++k)
        for (ScaleSide side : {first, second}) {
            side.shift = k * step;
            std::optional<PlotObstacles>& near = around[side.right ? 1 : 0];
            if (!near)
                near = obstaclesBeside(side, kFarthestScale);
            if (const auto found = tryOn(side, *near))
                return found;
        }
    return std::nullopt;
}

double DeviationPlot::scaleStep() const
{
    return std::max(4.0, QFontMetricsF(labelOwnerFont(tickLabels.first())).height());
}

PlotObstacles DeviationPlot::obstaclesBeside(const ScaleSide& side, double reach) const
{
    // Everything but the scale itself from inside the band's edge out to the column `reach`
    // pixels out.
    QList<QCPAbstractItem*> own;
    for (QCPItemLine* t : tickLines)
        own << t;
    for (QCPItemText* t : tickLabels)
        own << t;
    if (unitText)
        own << unitText;
    for (const auto& placer : tickPlacers)
        if (placer && placer->leaderItem())
            own << placer->leaderItem();
    if (unitPlacer && unitPlacer->leaderItem())
        own << unitPlacer->leaderItem();
    const QCPAxis* y = plot->yAxis;
    double top = y->coordToPixel(tickHeights.first());
    double bottom = top;
    for (double h : tickHeights) {
        top = std::min(top, y->coordToPixel(h));
        bottom = std::max(bottom, y->coordToPixel(h));
    }
    const double height = scaleStep();
    const double edge = plot->xAxis->coordToPixel(side.edge);
    const double inner = side.width + height;
    const double outer = reach + side.width + kScaleLabelOffset + height;
    const QRectF region(side.right ? edge - inner : edge - outer, top - 3 * height, inner + outer,
                        bottom - top + 6 * height);
    return board->obstacles(tickLabels.first(), own, region);
}

bool DeviationPlot::endsClearOn(const ScaleSide& side, PlotObstacles* around) const
{
    const ShownValues shown = shownValues(side);
    if (shown.top < 0)
        return false;
    const double height = QFontMetricsF(labelOwnerFont(tickLabels.first())).height();
    if (!standsClear(tickLabels.at(shown.top), valueSpots(side, shown, shown.top, height), around))
        return false;
    if (shown.bottom != shown.top &&
        !standsClear(tickLabels.at(shown.bottom), valueSpots(side, shown, shown.bottom, height), around))
        return false;
    return !unitText || standsClear(unitText, unitSpots(side, shown, height), around);
}

QVector<LabelSpot> DeviationPlot::clearSpots(QCPItemText* text, const QVector<LabelSpot>& spots,
                                             PlotObstacles* around, bool firstOnly) const
{
    // A spot's text whole inside the plot, a little more than a label's gap from the obstacles
    // (the placer measures the same way, and takes the first such spot); each one found becomes
    // an obstacle for what comes next.
    const QRectF inside = QRectF(plot->axisRect()->rect())
                              .adjusted(LabelPlacer::kAxisGap, LabelPlacer::kAxisGap, -LabelPlacer::kAxisGap,
                                        -LabelPlacer::kAxisGap);
    const TextBoxShape shape(text);
    QVector<LabelSpot> clear;
    for (const LabelSpot& spot : spots) {
        const QPointF pixel(plot->xAxis->coordToPixel(spot.anchor.x()) + spot.shift.x(),
                            plot->yAxis->coordToPixel(spot.anchor.y()) + spot.shift.y());
        const QPolygonF corners = shape.cornersAt(pixel, spot.alignment);
        if (!inside.contains(corners.boundingRect()) ||
            !clearOf(corners, *around, LabelPlacer::kLabelGap + 0.5))
            continue;
        if (clear.isEmpty())
            around->texts.append(corners);
        clear.append(spot);
        if (firstOnly)
            break;
    }
    return clear;
}

bool DeviationPlot::standsClear(QCPItemText* text, const QVector<LabelSpot>& spots,
                                PlotObstacles* around) const
{
    return !clearSpots(text, spots, around, true).isEmpty();
}

QRectF DeviationPlot::scaleColumn(const ScaleSide& side) const
{
    // From the tick's end out past the widest value, over the ticks' heights and a value's height
    // beyond each end (the unit above the top one).
    if (tickHeights.isEmpty() || tickLabels.isEmpty())
        return QRectF();
    const double edge = plot->xAxis->coordToPixel(side.edge);
    double top = plot->yAxis->coordToPixel(tickHeights.first());
    double bottom = top;
    for (double h : tickHeights) {
        top = std::min(top, plot->yAxis->coordToPixel(h));
        bottom = std::max(bottom, plot->yAxis->coordToPixel(h));
    }
    const double height = QFontMetricsF(labelOwnerFont(tickLabels.first())).height();
    const double from = side.right ? edge + side.shift : edge - side.shift - side.width;
    return QRectF(from, top - 2.0 * height, side.width, bottom - top + 3.0 * height);
}

QRectF DeviationPlot::takenBy(const QRectF& column) const
{
    QRectF taken;
    const PlotBands* bands = PlotBands::of(plot, false);
    if (!column.isValid() || !bands)
        return taken;
    for (const DeviationPlot* other : bands->list) {
        if (other == this)
            break; // only those laid out before this one
        if (other->laidColumn.isValid() && other->laidColumn.intersects(column))
            taken = taken.united(other->laidColumn);
    }
    return taken;
}

DeviationPlot::ShownValues DeviationPlot::shownValues(const ScaleSide& side) const
{
    // Of the ticks in view, every k-th value so that they keep apart, and always the top and the
    // bottom one: a value between that would run into one of those two goes.
    const QCPAxis* x = plot->xAxis;
    const QCPAxis* y = plot->yAxis;
    const QRectF bounds = QRectF(plot->axisRect()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    double spacing = 0.0;
    if (tickLines.size() > 1)
        spacing = std::abs(y->coordToPixel(tickHeights.at(1)) - y->coordToPixel(tickHeights.at(0)));
    const double height = QFontMetricsF(labelOwnerFont(tickLabels.first())).height();
    ShownValues shown;
    shown.wanted = shownTickLabels(tickValues, spacing, height);
    const double edge = x->coordToPixel(side.edge);
    auto pixelY = [&](int i) { return y->coordToPixel(tickHeights.at(i)); };
    for (int i = 0; i < shown.wanted.size(); ++i) {
        if (!bounds.contains(QPointF(edge, pixelY(i)))) {
            shown.wanted[i] = false;
            continue;
        }
        if (shown.top < 0 || pixelY(i) < pixelY(shown.top))
            shown.top = i;
        if (shown.bottom < 0 || pixelY(i) > pixelY(shown.bottom))
            shown.bottom = i;
    }
    if (shown.top < 0)
        return shown;
    const double apart = height + 2.0;
    for (int i = 0; i < shown.wanted.size(); ++i)
        if (i != shown.top && i != shown.bottom &&
            (std::abs(pixelY(i) - pixelY(shown.top)) < apart ||
             std::abs(pixelY(i) - pixelY(shown.bottom)) < apart))
            shown.wanted[i] = false;
    shown.wanted[shown.top] = true;
    shown.wanted[shown.bottom] = true;
    return shown;
}

void DeviationPlot::removeTicks()
{
    // The placers (with their leader lines) go first, then the labels, then their ticks.
    tickPlacers.clear();
    unitPlacer.reset();
    if (unitText && plot->hasItem(unitText))
        plot->removeItem(unitText);
    unitText = nullptr;
    for (QCPItemText* label : qAsConst(tickLabels))
        if (plot->hasItem(label))
            plot->removeItem(label);
    for (QCPItemLine* line : qAsConst(tickLines))
        if (plot->hasItem(line))
            plot->removeItem(line);
    tickLines.clear();
    tickLabels.clear();
    tickValues.clear();
    tickHeights.clear();
    laidColumn = QRectF();
    laidSide.reset();
}

void DeviationPlot::applyCurvePen()
{
    deviationCurve->setPen(QPen(QBrush(QColor(Settings::instance().visual_objects_color)), 1, Qt::SolidLine,
                                Qt::SquareCap, Qt::BevelJoin));
}
