/*
 * Shared behaviour of the distance measurements: it owns two extension lines, a dimension line
 * with arrows and a value label, and fills them from the subclass's recalculate through
 * drawPointDimension (two trace points) or recalculateRuns (two selected runs). Mouse moves keep
 * moving the point being chosen, releases fix the points, and the last point goes to placeLabel,
 * which sets pendingLabel. While pendingLabel is set, moves are ignored and the next left release
 * finishes the measurement. The value shown, logged and put in the status line is always
 * distanceValue in the display unit read by applySettings.
 */
#include "distancemeasurement.h"

#include "labelplacement.h"
#include "plotwidget.h"
#include "singleprecision.h"

#include <constants.h>
#include <logger.h>
#include <numberformat.h>
#include <settings.h>

#include <QMouseEvent>

namespace
{

// Pixels between the value label and its line.
constexpr double kLabelShift = 4.0;

void setLine(QCPItemLine* line, QPointF from, QPointF to)
{
    line->start->setCoords(from);
    line->end->setCoords(to);
}

} // namespace

DistanceMeasurement::DistanceMeasurement(int type, PlotWidget* plot, const QString& name, int stepsNeeded)
    : Measurement(type, plot, 2), measurementName(name), stepsNeeded(stepsNeeded)
{
    createItems();
    // A one-step tool with the marker on a trace point starts with both ends there, so a move
    // already has two points to draw.
    if (stepsNeeded == 1) {
        const CurvePointRef under = pointUnderMarker();
        if (isOnCurve(under)) {
            setFirstPoint(under);
            setSecondPoint(under);
        }
    }
    addConnection(connect(plot, &QCustomPlot::mouseMove, this, &DistanceMeasurement::onMove));
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &DistanceMeasurement::onRelease));
    applySettings();
}

DistanceMeasurement::~DistanceMeasurement()
{
    // The log says what the views say ("неизвестно" for a distance never measured).
    logger.log(LogLevel::INFO,
               (name() + QStringLiteral(" delete with value: ") + reading().text).toStdString());
    // The destructor removes only the four items created by createItems.
    removeFromPlot({extension1, extension2, dimension, label});
}

void DistanceMeasurement::createItems()
{
    extension1 = new QCPItemLine(parentPlot);
    extension2 = new QCPItemLine(parentPlot);
    dimension = new QCPItemLine(parentPlot);
    for (QCPItemLine* line : {extension1, extension2, dimension})
        line->setPen(blackPen);
    // Arrow endings at both ends of the dimension line, 8 pixels wide and 10 long.
    dimension->setHead(QCPLineEnding(QCPLineEnding::esLineArrow, 8, 10));
    dimension->setTail(QCPLineEnding(QCPLineEnding::esLineArrow, 8, 10));
    label = new QCPItemText(parentPlot);
    label->setFont(plotFont);
    const QString overlay = QStringLiteral("overlay");
    // Drawn on the overlay layer, so the dimension stays above the curves.
    label->setLayer(overlay);
    dimension->setLayer(overlay);
    extension1->setLayer(overlay);
    extension2->setLayer(overlay);
    labelPlacer =
        std::make_unique<LabelPlacer>(label, QList<QCPAbstractItem*>{extension1, extension2, dimension});
    // The items start green and hidden; drawPointDimension or recalculateRuns show them once there
    // is a value.
    setHighlighted(true);
    setItemsVisible(false);
}

QString DistanceMeasurement::valueText() const
{
    // lengthText formats with the unit fixed at the last applySettings, not the current setting.
    return lengthText(distanceValue, displayUnit);
}

void DistanceMeasurement::setLabelLarge(bool large)
{
    setLabelItemLarge(label, large);
}

void DistanceMeasurement::updateLabel()
{
    label->setText(labelText);
    // The stored alignment is the int kept from Dimension, cast back to Qt::Alignment.
    label->setPositionAlignment(Qt::Alignment(labelAlignment));
}

void DistanceMeasurement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}

void DistanceMeasurement::setHighlighted(bool on)
{
    const QPen& pen = on ? greenPen : blackPen;
    extension1->setPen(pen);
    extension2->setPen(pen);
    dimension->setPen(pen);
}

void DistanceMeasurement::applySettings()
{
    displayUnit = DisplayUnit::current();
}

CurvePointRef DistanceMeasurement::pointUnderMarker() const
{
    // Region tools take their points from selected runs, not the marker: they get a ref with a
    // null curve, which takeFirstPoint and takeSecondPoint accept without the on-curve check.
    if (isRegionTool())
        return curvePointRef(nullptr, 0);
    return curvePointRef(parentPlot->selectionMarkerCurve(), parentPlot->selectionMarkerIndex());
}

void DistanceMeasurement::setLabel(const QString& text, QPointF position, double rotation, int alignment)
{
    label->setText(text);
    label->position->setCoords(position);
    label->setRotation(rotation);
    label->setPositionAlignment(Qt::Alignment(alignment));
}

void DistanceMeasurement::setItemsVisible(bool visible)
{
    extension1->setVisible(visible);
    extension2->setVisible(visible);
    dimension->setVisible(visible);
    label->setVisible(visible);
}

void DistanceMeasurement::keepLabelClear()
{
    // The label belongs to the middle of the dimension line, where setLabel put it.
    labelPlacer->setElement(label->position->coords());
    labelPlacer->setSpots(dimensionLabelSpots(label, dimension, kLabelShift));
}

const CurvePointRef* DistanceMeasurement::leftPoint() const
{
    // With one point missing the other one is given; with equal x the first point is the left and
    // the second the right, so the two are never the same ref.
    if (!firstPoint)
        return secondPointRef();
    if (!secondPoint)
        return firstPointRef();
    return curvePoint(*secondPoint).x() < curvePoint(*firstPoint).x() ? secondPointRef() : firstPointRef();
}

const CurvePointRef* DistanceMeasurement::rightPoint() const
{
    if (!firstPoint || !secondPoint)
        return secondPoint ? secondPointRef() : firstPointRef();
    return curvePoint(*firstPoint).x() > curvePoint(*secondPoint).x() ? firstPointRef() : secondPointRef();
}

void DistanceMeasurement::setFirstPoint(const CurvePointRef& ref)
{
    firstPoint = ref;
}

void DistanceMeasurement::setSecondPoint(const CurvePointRef& ref)
{
    secondPoint = ref;
}

void DistanceMeasurement::drawPointDimension(Dimension (*geometry)(QPointF, QPointF, QPointF))
{
    if (!firstPoint || !secondPoint)
        return; // waits for its points
    const QPointF l = curvePoint(*leftPoint());
    const QPointF r = curvePoint(*rightPoint());
    // geometry is one of horizontalDimension, verticalDimension or directDimension, fed the points
    // sorted by x.
    const Dimension d = geometry(l, r, cursorInDisplayUnits());
    setLine(extension1, d.extension1From, d.extension1To);
    setLine(extension2, d.extension2From, d.extension2To);
    setLine(dimension, d.dimensionFrom, d.dimensionTo);
    // Reper points go through the same single-precision rounding as the items.
    setReperPoint(0, toSingle(l));
    setReperPoint(1, toSingle(r));
    distanceValue = d.value;
    measured = true;
    labelAlignment = d.labelAlignment;
    setLabel(valueText(), d.labelAnchor, d.labelRotation, d.labelAlignment);
    setItemsVisible(true);
    // Must follow setLabel: the placer's element and spots are read from the label's position just
    // set.
    keepLabelClear();
    // While the label is being placed the prompt stays: the click fixes the value.
    if (!pendingLabel)
        emit statusText(name() + QStringLiteral(": ") + valueText());
}

bool DistanceMeasurement::currentRunSelected() const
{
    // The current step's run counts only when its selection exists, it is the step for this click
    // (pointClicks + 1 selections), every step is selected and it covers at least two points;
    // after the first click two selections are needed.
    const SelectionStep* step = selection(selectionCount() - 1);
    return step && selectionCount() == pointClicks + 1 && allStepsSelected() && curveRange(*step).size() >= 2;
}

bool DistanceMeasurement::takeFirstPoint()
{
    const CurvePointRef under = pointUnderMarker();
    if (!isRegionTool() && !isOnCurve(under))
        return false;
    setFirstPoint(under);
    return true;
}

bool DistanceMeasurement::takeSecondPoint()
{
    const CurvePointRef under = pointUnderMarker();
    if (!isRegionTool() && !isOnCurve(under))
        return false;
    setSecondPoint(under);
    return true;
}

void DistanceMeasurement::onMove(QMouseEvent*)
{
    // After finishing, or while the label waits to be placed, moves change no point.
    if (finished || pendingLabel)
        return;
    // Only a region tool before its first click moves the first point; otherwise moves always move
    // the second, the first being fixed by a click.
    if (isRegionTool() && pointClicks == 0)
        takeFirstPoint();
    else
        takeSecondPoint();
}

void DistanceMeasurement::onRelease(QMouseEvent* event)
{
    // Only left-button releases act, and none after finishing.
    if (!event || event->button() != Qt::LeftButton || finished)
        return;
    if (pendingLabel) {
        finishMeasurement();
        return;
    }
    if (isRegionTool() && !currentRunSelected())
        return; // no run selected for this step yet
    // The drag-mode setting is read at every release.
    const bool dragMode = Settings::instance().alternative_measurement;
    if (dragMode) {
        // In drag mode a region tool's releases before the last step fix the first point and
        // advance; the last release takes the second point and goes on to the label.
        if (isRegionTool() && pointClicks < stepsNeeded - 1) {
            takeFirstPoint();
            ++pointClicks;
            nextStep();
        } else if (!isRegionTool() && !firstPoint) {
            takeFirstPoint(); // the press found no trace point: this release gives the first
        } else if (takeSecondPoint()) {
            placeLabel();
        }
        return;
    }
    // Click mode: the first release that finds a trace point fixes the first point and sets
    // releaseClicks, so every later release tries the second point.
    if (releaseClicks != 0) {
        if (takeSecondPoint())
            placeLabel();
    } else if (takeFirstPoint()) {
        // A first click off the curve counts nothing, so the next click tries again.
        ++pointClicks;
        nextStep();
        ++releaseClicks;
    }
}

void DistanceMeasurement::placeLabel()
{
    // The points may have changed since the last move (a click without moving): the value
    // shown and finished with is the one of the points taken.
    recalculate();
    emit measumentChanged();
    // The selection is frozen and the marker hidden while the label is placed; the refresh hint
    // repaints without a full replot.
    freezeSelection();
    emit statusText(QStringLiteral("Расположите значение"));
    parentPlot->setSelectionMarkerVisible(false);
    pendingLabel = true;
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

bool DistanceMeasurement::finishAsItStands()
{
    // Returns false, doing nothing, unless a label is waiting to be placed.
    if (finished || !pendingLabel)
        return false;
    finishMeasurement();
    return true;
}

void DistanceMeasurement::finishMeasurement()
{
    finish();
    parentPlot->setSelectionMarkerVisible(true);
    emit statusText(name() + QStringLiteral(": ") + valueText());
    // A point tool logs where it finished; the run tools (mean height and diameter) have no point.
    if (!isRegionTool()) {
        // With no second point the finishing log shows (0,0).
        const QPointF p = secondPoint ? curvePoint(*secondPoint) : QPointF();
        logger.log(LogLevel::INFO, QString::asprintf("Finished in (%f,%f)", p.x(), p.y()).toStdString());
    } else {
        logger.log(LogLevel::INFO, "Finished");
    }
    logger.log(LogLevel::INFO,
               (QStringLiteral("Result - ") + name() + QStringLiteral(": ") + valueText()).toStdString());
}

void DistanceMeasurement::prepareRunSelection(int curveCount)
{
    // Run selection needs zooming, plottable selection and the plot's range selection, the
    // rectangle selecting as it is dragged.
    parentPlot->setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables | PlotWidget::iRangeSelection);
    parentPlot->setSelectionRectMode(PlotWidget::srmSelectRealtime);
    // Only the first curveCount curves, as far as the plot has them, become selectable by data
    // range; null curves are skipped.
    for (int i = 0; i < curveCount && i < parentPlot->curveCount(); ++i)
        if (QCPCurve* c = parentPlot->curve(i))
            c->setSelectable(QCP::stDataRange);
}

void DistanceMeasurement::recalculateRuns(RunLine (*runOf)(const QCPCurveData*, const QCPCurveData*, double))
{
    // Until every step has its run, the status line keeps prompting and nothing is redrawn.
    if (!allStepsSelected()) {
        emit statusText(QStringLiteral("Выделите две области для расчета"));
        return;
    }
    const double cx = cursorInDisplayUnits().x();
    const CurveRange range1 = curveRange(*selection(0));
    // Both runs are measured at the cursor's x, so their ends share that x.
    const RunLine run1 = runOf(range1.first, range1.last, cx);
    if (!run1.valid)
        return;
    setLine(extension1, run1.lineFrom, run1.lineTo);
    setReperPoint(0, run1.reper);
    extension1->setVisible(true);
    // With one run selected only its line shows; the dimension waits for the second.
    if (selectionCount() != 2)
        return;
    const CurveRange range2 = curveRange(*selection(1));
    const RunLine run2 = runOf(range2.first, range2.last, cx);
    if (!run2.valid)
        return;
    setLine(extension2, run2.lineFrom, run2.lineTo);
    setReperPoint(1, run2.reper);
    extension2->setVisible(true);

    // Both ends lie at the cursor's x, so the dimension line is vertical and its label turns 90°
    // at its middle.
    setLine(dimension, run1.end, run2.end);
    distanceValue = runDistance(run1, run2);
    measured = true;
    labelAlignment = kLabelAboveAnchor;
    setLabel(valueText(), (run1.end + run2.end) / 2, 90, kLabelAboveAnchor);
    setItemsVisible(true);
    keepLabelClear();
    // While the label is being placed the prompt in the status line is kept.
    if (!pendingLabel)
        emit statusText(name() + QStringLiteral(": ") + valueText());
}
