#include "deviationplot.h"

#include "labelplacement.h"
#include "plotwidget.h"
#include "ticksscale.h"
#include "tracecurve.h"

#include <constants.h>
#include <settings.h>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Pixels between the band's right edge and its scale labels.
constexpr double kScaleLabelOffset = 6.0;

// A hair inside, so a box drawn at fractional pixels is still counted as inside.
bool boxInside(const QRectF& box, const QRectF& rect)
{
    return rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
}

QRectF boxOf(QCPItemText* text)
{
    return textItemCorners(text).boundingRect();
}
} // namespace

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
    layoutConnection = QObject::connect(plot, &QCustomPlot::afterLayout, plot, [this] { layoutScale(); });
}

DeviationPlot::~DeviationPlot()
{
    QObject::disconnect(layoutConnection);
    if (!plot)
        return;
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

void DeviationPlot::setCurve(const QVector<double>& xs, const QVector<double>& ys)
{
    if (!plot)
        return;
    const int n = std::min(xs.size(), ys.size());
    QVector<QCPCurveData> data(n);
    curveMinX = std::numeric_limits<double>::quiet_NaN();
    curveMaxX = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < n; ++i) {
        data[i] = QCPCurveData(i, xs[i], ys[i]);
        if (std::isfinite(xs[i]) && std::isfinite(ys[i])) {
            curveMinX = std::isnan(curveMinX) ? xs[i] : std::min(curveMinX, xs[i]);
            curveMaxX = std::isnan(curveMaxX) ? xs[i] : std::max(curveMaxX, xs[i]);
        }
    }
    deviationCurve->data()->set(data, true);
}

void DeviationPlot::clearBand()
{
    if (!plot)
        return;
    deviationCurve->data()->clear();
    curveMinX = std::numeric_limits<double>::quiet_NaN();
    curveMaxX = std::numeric_limits<double>::quiet_NaN();
    removeTicks();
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
    removeTicks();
    const TickScale scale = tickScale(low, high);
    const double range = high - low;
    bandHeight = height;
    for (int i = 0; i < scale.ticks.size(); ++i) {
        const double g = scale.ticks[i];
        const double y = (g - low) / range * height + baseEnd.y();
        auto* line = new QCPItemLine(plot);
        line->setSelectable(false);
        line->start->setCoords(baseEnd.x(), y);
        line->end->setCoords(baseEnd.x() - 0.02 * height, y);
        tickLines.append(line);

        // Beside the band's edge a few pixels off, so neither the guide line nor the tick runs
        // through the digits (a line through the point reads "0|25").
        auto* label = new QCPItemText(plot);
        label->setSelectable(false);
        label->setLayer(QStringLiteral("overlay"));
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->position->setType(QCPItemPosition::ptAbsolute);
        label->position->setParentAnchor(line->start);
        label->position->setCoords(kScaleLabelOffset, 0.0);
        label->setText(tickLabel(g, scale.step));
        tickLabels.append(label);
        tickHeights.append(y);
    }
    if (!tickLines.isEmpty() && !unit.isEmpty()) {
        unitText = new QCPItemText(plot);
        unitText->setSelectable(false);
        unitText->setLayer(QStringLiteral("overlay"));
        unitText->position->setType(QCPItemPosition::ptAbsolute);
        unitText->setText(unit);
    }
    tickValues = scale.ticks;
    layoutScale();
    applyCurvePen();
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void DeviationPlot::layoutScale()
{
    if (!plot || tickLabels.isEmpty() || tickLabels.size() != tickValues.size() ||
        tickLines.size() != tickLabels.size() || tickHeights.size() != tickLines.size())
        return;
    const QCPAxis* x = plot->xAxis;
    const QCPAxis* y = plot->yAxis;
    const QRectF bounds = QRectF(plot->axisRect()->rect());
    if (!bounds.isValid())
        return;

    // The band's two ends on screen: the scale stands on the right one, its labels to the right.
    // A curve that reaches past an end (a stretch running back on itself) moves that end out.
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
    const double tickLength = 0.02 * std::abs(bandHeight);
    QVector<QCPItemText*> texts(tickLabels.begin(), tickLabels.end());
    if (unitText)
        texts.append(unitText);
    auto putOn = [&](bool right, double shift) {
        const double edge = right ? rightX : leftX;
        const double inward = right ? -1.0 : 1.0;
        for (int i = 0; i < tickLines.size(); ++i) {
            tickLines.at(i)->start->setCoords(edge, tickHeights.at(i));
            tickLines.at(i)->end->setCoords(edge + inward * tickLength, tickHeights.at(i));
            QCPItemText* label = tickLabels.at(i);
            label->setPositionAlignment((right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            label->position->setCoords((right ? kScaleLabelOffset : -kScaleLabelOffset) + shift, 0.0);
        }
        // The unit above the top tick's label (the label as wide: same side, same shift).
        if (unitText) {
            int top = 0;
            for (int i = 1; i < tickLines.size(); ++i)
                if (y->coordToPixel(tickHeights.at(i)) < y->coordToPixel(tickHeights.at(top)))
                    top = i;
            const double half = QFontMetricsF(tickLabels.first()->font()).height() / 2.0 + 1.0;
            unitText->position->setParentAnchor(tickLines.at(top)->start);
            unitText->setPositionAlignment((right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom);
            unitText->position->setCoords((right ? kScaleLabelOffset : -kScaleLabelOffset) + shift, -half);
        }
    };
    auto reach = [&](bool right) {
        double far =
            right ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        for (QCPItemText* t : qAsConst(texts))
            far = right ? std::max(far, boxOf(t).right()) : std::min(far, boxOf(t).left());
        return far;
    };
    bool overBand = false;
    putOn(true, 0.0);
    if (reach(true) > bounds.right()) {
        putOn(false, 0.0);
        if (reach(false) < bounds.left()) {
            // No room on either side: on the right edge, the labels moved in over the band.
            putOn(true, 0.0);
            putOn(true, bounds.right() - 1.0 - reach(true));
            overBand = true;
        }
    }

    // Labels that would run into each other are thinned out, counted from the tick at zero.
    double spacing = 0.0;
    if (tickLines.size() > 1)
        spacing = std::abs(y->coordToPixel(tickHeights.at(1)) - y->coordToPixel(tickHeights.at(0)));
    const double height = QFontMetricsF(tickLabels.first()->font()).height();
    const QVector<bool> shown = shownTickLabels(tickValues, spacing, height);
    for (int i = 0; i < tickLabels.size(); ++i) {
        const QRectF box = boxOf(tickLabels.at(i));
        tickLabels.at(i)->setVisible(shown.at(i) && boxInside(box, bounds) &&
                                     !(overBand && bandCrosses(box)));
    }

    // The unit shows with the scale whenever a tick of it is in view: above the top label, else
    // below the bottom one, else moved inside the rectangle over the labels it then hides.
    if (unitText) {
        bool anyTickInView = false;
        for (QCPItemLine* line : qAsConst(tickLines))
            anyTickInView = anyTickInView || bounds.contains(line->start->pixelPosition());
        unitText->setVisible(anyTickInView);
        if (anyTickInView && !boxInside(boxOf(unitText), bounds)) {
            int bottom = 0;
            for (int i = 1; i < tickLines.size(); ++i)
                if (y->coordToPixel(tickHeights.at(i)) > y->coordToPixel(tickHeights.at(bottom)))
                    bottom = i;
            const QPointF coords = unitText->position->coords();
            unitText->position->setParentAnchor(tickLines.at(bottom)->start);
            unitText->setPositionAlignment((unitText->positionAlignment() & Qt::AlignHorizontal_Mask) |
                                           Qt::AlignTop);
            unitText->position->setCoords(coords.x(), -coords.y());
            const QRectF box = boxOf(unitText);
            if (!boxInside(box, bounds)) {
                QPointF shift;
                if (box.top() < bounds.top())
                    shift.ry() = bounds.top() - box.top();
                else if (box.bottom() > bounds.bottom())
                    shift.ry() = bounds.bottom() - box.bottom();
                if (box.left() < bounds.left())
                    shift.rx() = bounds.left() - box.left();
                else if (box.right() > bounds.right())
                    shift.rx() = bounds.right() - box.right();
                unitText->position->setCoords(unitText->position->coords() + shift);
                const QRectF moved = boxOf(unitText);
                for (QCPItemText* label : qAsConst(tickLabels))
                    if (label->visible() && boxOf(label).intersects(moved))
                        label->setVisible(false);
            }
        }
    }
}

bool DeviationPlot::bandCrosses(const QRectF& box) const
{
    QVector<StrokeShape> strokes;
    for (QCPItemLine* guide : {startGuide, endGuide})
        if (guide->visible())
            strokes.append(StrokeShape{guide->start->pixelPosition(), guide->end->pixelPosition()});
    const QCPAxis* x = plot->xAxis;
    const QCPAxis* y = plot->yAxis;
    // Only the curve's pieces that reach the box's rows and columns can cross it.
    const QRectF near = box.adjusted(-2.0, -2.0, 2.0, 2.0);
    QPointF previous;
    bool hasPrevious = false;
    for (const QCPCurveData& d : *deviationCurve->data()) {
        if (!std::isfinite(d.key) || !std::isfinite(d.value)) {
            hasPrevious = false;
            continue;
        }
        const QPointF p(x->coordToPixel(d.key), y->coordToPixel(d.value));
        if (hasPrevious &&
            !(std::max(p.x(), previous.x()) < near.left() || std::min(p.x(), previous.x()) > near.right() ||
              std::max(p.y(), previous.y()) < near.top() || std::min(p.y(), previous.y()) > near.bottom()))
            strokes.append(StrokeShape{previous, p});
        previous = p;
        hasPrevious = true;
    }
    QPolygonF corners(box);
    corners.removeLast(); // a closed rectangle repeats its first corner
    return strokeClearance(corners, strokes) < 1.0;
}

void DeviationPlot::removeTicks()
{
    // The labels hang on their ticks: they go first.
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
}

void DeviationPlot::applyCurvePen()
{
    deviationCurve->setPen(QPen(QBrush(QColor(Settings::instance().visual_objects_color)), 1, Qt::SolidLine,
                                Qt::SquareCap, Qt::BevelJoin));
}
