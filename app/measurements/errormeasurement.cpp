#include "errormeasurement.h"

#include "curveindex.h"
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
#include <QPointer>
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

double ErrorMeasurement::updateAnchors(QCPCurve* curve, qint64 first, qint64 last,
                                       std::optional<double> given)
{
    curveStart = toSingle(QPointF(curvePointKey(curve, int(first)), curvePointValue(curve, int(first))));
    curveEnd = toSingle(QPointF(curvePointKey(curve, int(last)), curvePointValue(curve, int(last))));

    // The lowest of the stretch's points first … last, every one of them examined.
    double lowest = lowestValue(nullptr, nullptr);
    if (given) {
        lowest = *given;
    } else if (curve && !curve->data()->isEmpty() && first <= last) {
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

namespace
{

// A series held as two lists (the shorter one decides the count), kept by the band as long as
// it shows them (the lists are shared, not copied).
struct ListedSeries {
    QVector<double> xs;
    QVector<double> ds;
    bool open() { return true; }
    // Not known: found point by point.
    std::optional<std::pair<double, double>> extent() const { return {}; }
    int count() const { return std::min(xs.size(), ds.size()); }
    double x(int i) const { return xs.constData()[i]; }
    double deviation(int i) const { return ds.constData()[i]; }
    // The smallest and the largest deviation as std::minmax_element finds them; false for no
    // deviations, a NaN among them or a spread beyond the doubles.
    bool range(double* low, double* high) const
    {
        double spread = 0.0;
        if (!deviationSpread(ds, &spread))
            return false;
        const auto r = std::minmax_element(ds.begin(), ds.end());
        *low = *r.first;
        *high = *r.second;
        return true;
    }
};

// A line's residuals, each worked out from its point of the trace when the band is made: the
// band keeps the trace's points themselves (no copy) and finds the stretch in them again each
// time; points that no longer hold the stretch make no band until the measurement is
// recalculated. The points are only read, also on a worker: a curve's points are never changed
// in place while a band holds them (a change gives the curve new ones, as levelling does), and
// the band of a curve whose points changed shows nothing until recalculated (sourceStands).
struct ResidualSeries {
    LineResiduals line;
    QSharedPointer<const QCPCurveDataContainer> data;
    qint64 offset = 0; // of the stretch's first point in the data
    // False when the data no longer holds the stretch.
    bool open()
    {
        if (!data || offset < 0 || data->size() < offset + line.count)
            return false;
        line.first = &*data->constBegin() + offset;
        return true;
    }
    // The keys' extent (every point finite).
    std::optional<std::pair<double, double>> extent() const
    {
        return std::make_pair(line.minKey, line.maxKey);
    }
    int count() const { return line.count; }
    double x(int i) const { return line.key(i); }
    double deviation(int i) const { return line.residual(i); }
    bool range(double* low, double* high) const
    {
        *low = line.low;
        *high = line.high;
        return true;
    }
};

// Whether the curve still holds the points a band was set from: the same container, marked
// changed no more since.
DeviationPlot::Current sourceStands(QCPCurve* curve)
{
    if (!curve)
        return {};
    return [curve = QPointer<QCPCurve>(curve), container = curve->data().data(),
            revision = pointsRevision(curve)] {
        return curve && curve->data().data() == container && pointsRevision(curve) == revision;
    };
}

} // namespace

template <class Series>
void ErrorMeasurement::drawBand(const Series& series, double height, std::function<bool()> current)
{
    band->setAnchors(baseStart, baseEnd, curveStart, curveEnd);
    // Deviations low … high map onto the band's base … base + height.
    const double baseY = baseStart.y();
    double low = 0.0;
    double high = 0.0;
    if (!series.range(&low, &high) || !std::isfinite(height) || !std::isfinite(baseY)) {
        band->clearBand();
        return;
    }
    const double spread = high - low;
    // A spread below the value's last decimal (a perfect circle's rounding noise) is drawn flat
    // on the band's base, its scale one value with the value's own decimals: at full height it
    // would look like a large deviation, and its labels would be digits the value does not show.
    const double resolution = std::pow(10.0, -lengthDecimals(displayUnit, kDeviationDecimals));
    const bool flat = !(spread >= resolution);
    if (flat)
        band->clearBand();
    band->setCurve(
        [series, low, spread, height, baseY, flat](const DeviationPlot::View& view) {
            Series points = series;
            if (!points.open())
                return DeviationPlot::Points();
            return DeviationPlot::bandPoints(
                view, points.count(),
                [&points, low, spread, height, baseY, flat](int i) {
                    return QPointF(points.x(i),
                                   flat ? baseY : (points.deviation(i) - low) / spread * height + baseY);
                },
                points.extent());
        },
        series.count(), std::move(current));
    if (flat)
        band->drawFlatScale((low + high) / 2.0, lengthDecimals(displayUnit, kDeviationDecimals), height,
                            displayUnit.suffix());
    else
        band->drawDeviationScale(low, high, height, displayUnit.suffix());
}

void ErrorMeasurement::showDeviations(const QVector<double>& xs, const QVector<double>& deviations,
                                      double height)
{
    drawBand(ListedSeries{xs, deviations}, height);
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

CurveRange ErrorMeasurement::lineStretch(double* height, std::optional<double> lowest)
{
    const SelectionStep* step = selection(0);
    if (!step || !step->plottable)
        return CurveRange();
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(false);
    const CurveRange run = curveRange(*step);
    *height = updateAnchors(run.curve, step->begin, step->end - 1, lowest);
    return run;
}

void ErrorMeasurement::showLineResult(double value, const DeviationSeries& series, double height)
{
    setResult(value);
    showDeviations(series.xs, series.ds, height);
    showResult();
}

void ErrorMeasurement::showLineResult(double value, const LineResiduals& residuals, QCPCurve* curve,
                                      double height)
{
    setResult(value);
    ResidualSeries series{residuals, curve ? curve->data() : QSharedPointer<QCPCurveDataContainer>(), 0};
    if (series.data && !series.data->isEmpty())
        series.offset = residuals.first - &*series.data->constBegin();
    drawBand(series, height, sourceStands(curve));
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
