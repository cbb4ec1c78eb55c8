#include "errormeasurement.h"

#include "curvepoints.h"
#include "deviationmath.h"
#include "deviationplot.h"
#include "labelplacement.h"
#include "plotwidget.h"
#include "singleprecision.h"

#include <constants.h>
#include <logger.h>
#include <numberformat.h>

#include <QLineF>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace
{
// Decimals of a deviation in millimetres (fewer in the finer units, numberformat.h).
constexpr int kDeviationDecimals = 6;
} // namespace

ErrorMeasurement::ErrorMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount,
                                   int segmentCount)
    : Measurement(type, plot, std::max(0, segmentCount)), measurementName(name),
      band(std::make_unique<DeviationPlot>(plot)), curveCount(curveCount), segmentCount(segmentCount)
{
    if (parentPlot) {
        addConnection(
            connect(parentPlot, &QCustomPlot::mouseRelease, this, &ErrorMeasurement::onMouseRelease));
        parentPlot->setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables | PlotWidget::iRangeSelection);
        parentPlot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
        for (int i = 0; i < curveCount && i < parentPlot->curveCount(); ++i)
            if (QCPCurve* c = parentPlot->curve(i))
                c->setSelectable(QCP::stDataRange);
    }
    ErrorMeasurement::applySettings();
    emit statusText(measurementName + QStringLiteral(": выделите участок измерения"));
}

void ErrorMeasurement::finishConstruction(const char* startLine, bool withCircle)
{
    logger.log(LogLevel::INFO, startLine);
    if (parentPlot) {
        if (withCircle) {
            circle = new QCPItemEllipse(parentPlot);
            circle->setPen(blackPen);
            circle->setLayer(QStringLiteral("background"));
            circle->setSelectable(false);
            circle->setVisible(false);
        }
        label = new QCPItemText(parentPlot);
        label->setFont(plotFont);
        // Above the curves: on the background the trace ran through the designation.
        label->setLayer(QStringLiteral("overlay"));
        label->setSelectable(false);
        label->setVisible(false);
        labelPlacer = std::make_unique<LabelPlacer>(
            label, QList<QCPAbstractItem*>{band->startGuideLine(), band->endGuideLine()});
    }
    setHighlighted(true);
}

ErrorMeasurement::~ErrorMeasurement()
{
    labelPlacer.reset();
    removeFromPlot({label, circle});
    band.reset(); // leaves the plot alone once it is gone
}

QString ErrorMeasurement::valueText() const
{
    if (!selection(0) || !hasResult)
        return noValueText;
    return lengthText(deviationValue, displayUnit, kDeviationDecimals);
}

double ErrorMeasurement::value() const
{
    return selection(0) ? deviationValue : 0.0;
}

void ErrorMeasurement::setLabelLarge(bool large)
{
    if (label)
        setLabelItemLarge(label, large);
}

void ErrorMeasurement::updateLabel()
{
    if (!label)
        return;
    const QString caption = labelCaption();
    label->setText(caption.isEmpty() ? labelText : caption + QStringLiteral("\n") + labelText);
}

void ErrorMeasurement::setupSelectionMarker()
{
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(true);
}

void ErrorMeasurement::setHighlighted(bool on)
{
    if (circle)
        circle->setPen(on ? greenPen : blackPen);
    band->setHighlighted(on);
}

void ErrorMeasurement::applySettings()
{
    displayUnit = DisplayUnit::current();
}

double ErrorMeasurement::updateAnchors(QCPCurve* curve, qint64 first, qint64 last)
{
    curveStart = toSingle(QPointF(curvePointKey(curve, int(first)), curvePointValue(curve, int(first))));
    curveEnd = toSingle(QPointF(curvePointKey(curve, int(last)), curvePointValue(curve, int(last))));

    // The lowest of the stretch's points first … last, every one of them examined.
    double lowest = lowestValue(nullptr, nullptr);
    if (curve && !curve->data()->isEmpty() && first <= last) {
        const qint64 count = curve->data()->size();
        const qint64 b = std::clamp<qint64>(first, 0, count);
        const qint64 e = std::clamp<qint64>(last + 1, 0, count);
        const QCPCurveData* base = &*curve->data()->constBegin();
        lowest = lowestValue(base + b, base + e);
    }
    const BandBase b = bandBase(lowest, cursorInDisplayUnits().y());
    baseStart = toSingle(QPointF(curveStart.x(), b.baseY));
    baseEnd = toSingle(QPointF(curveEnd.x(), b.baseY));
    return b.height;
}

void ErrorMeasurement::placeLabel(const QString& text, QPointF position, double rotation,
                                  Qt::Alignment alignment)
{
    if (!label)
        return;
    label->setText(alignment.testFlag(Qt::AlignBottom) ? labelText + QStringLiteral("\n") + text
                                                       : text + QStringLiteral("\n") + labelText);
    label->position->setCoords(position);
    label->setRotation(rotation);
    label->setPositionAlignment(alignment);
    if (labelPlacer) {
        labelPlacer->setElement(position); // the middle of the band's base
        labelPlacer->setSpots({{position, alignment, QPointF()}});
    }
}

void ErrorMeasurement::showResult()
{
    const QPointF middle(baseEnd.x() - (baseEnd.x() - baseStart.x()) / 2,
                         baseEnd.y() - (baseEnd.y() - baseStart.y()) / 2);
    placeLabel(resultCaption(), middle, QLineF(baseStart, baseEnd).angle(), Qt::AlignHCenter | Qt::AlignTop);
    // While the band is being placed the prompt stays: the click fixes the value.
    if (!labelPending)
        emit statusText(measurementName + QStringLiteral(": ") + valueText());
    if (label)
        label->setVisible(true);
}

void ErrorMeasurement::showDeviations(const QVector<double>& xs, const QVector<double>& deviations,
                                      double height)
{
    band->setAnchors(baseStart, baseEnd, curveStart, curveEnd);
    const QVector<double> ys = bandHeights(deviations, baseStart.y(), height);
    if (ys.isEmpty()) {
        band->clearBand();
        return;
    }
    const auto range = std::minmax_element(deviations.begin(), deviations.end());
    // A spread below the value's last decimal (a perfect circle's rounding noise) is drawn flat
    // on the band's base, with no scale: at full height it would look like a large deviation,
    // and its labels would be digits the value itself does not show.
    const double resolution = std::pow(10.0, -lengthDecimals(displayUnit, kDeviationDecimals));
    if (!(*range.second - *range.first >= resolution)) {
        band->clearBand();
        band->setCurve(xs, QVector<double>(ys.size(), baseStart.y()));
        return;
    }
    band->setCurve(xs, ys);
    band->drawDeviationScale(*range.first, *range.second, height, displayUnit.suffix());
}

void ErrorMeasurement::showCircle(QPointF centre, double radius)
{
    if (circle) {
        circle->topLeft->setCoords(centre.x() - radius, centre.y() - radius);
        circle->bottomRight->setCoords(centre.x() + radius, centre.y() + radius);
    }
    showResult();
    if (circle)
        circle->setVisible(true);
}

void ErrorMeasurement::setResult(double value)
{
    deviationValue = value;
    hasResult = true;
}

void ErrorMeasurement::clearResult()
{
    hasResult = false;
    if (label)
        label->setVisible(false);
    if (circle)
        circle->setVisible(false);
    // The guide lines go too: nothing on the plot or in the protocol picture is left of it.
    band->clear();
    emit statusText(measurementName + QStringLiteral(": ") + noValueText);
}

bool ErrorMeasurement::finishAsItStands()
{
    if (finished || !labelPending)
        return false;
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(true);
    finish();
    emit statusText(measurementName + QStringLiteral(": ") + valueText());
    return true;
}

CurveRange ErrorMeasurement::stepRange(int i) const
{
    const SelectionStep* step = selection(i);
    return step ? curveRange(*step) : CurveRange();
}

CurveRange ErrorMeasurement::lineStretch(double* height)
{
    const SelectionStep* step = selection(0);
    if (!step || !step->plottable)
        return CurveRange();
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(false);
    const CurveRange run = curveRange(*step);
    *height = updateAnchors(run.curve, step->begin, step->end - 1);
    return run;
}

void ErrorMeasurement::showLineResult(double value, const DeviationSeries& series, double height)
{
    setResult(value);
    showDeviations(series.xs, series.ds, height);
    showResult();
}

void ErrorMeasurement::onMouseRelease(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton || !parentPlot)
        return;
    if (labelPending) {
        finishAsItStands();
        return;
    }
    if (!currentStepSelected())
        return; // a drag that selected nothing uses up no step
    if (selectionCount() == segmentCount) {
        freezeSelection();
        labelPending = true;
        // The moves recalculate before the plot takes their selection: the stretch fixed now may
        // hold one move more than the value shown, so it is measured again before the prompt.
        recalculate();
        emit measumentChanged();
        emit statusText(QStringLiteral("Расположите значение"));
        parentPlot->setSelectionMarkerVisible(false);
        parentPlot->replot(QCustomPlot::rpRefreshHint);
    }
    if (selectionCount() < segmentCount)
        nextStep();
}
