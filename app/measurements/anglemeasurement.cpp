/*
 * Angle measurements between fitted lines: the operator drags over data stretches, each fitted
 * with a line by Algos::RMS. The regular angle intersects two fitted lines; the horizontal and
 * vertical ones take one line against a fixed axis direction, with the vertex at the selection's
 * last point. Left releases step through the selection, then freeze it and wait for one more click
 * that fixes the label. showAngle draws legs, arc and label and hands the label to a LabelPlacer
 * whose candidate spots are worked out in pixels at each placing.
 */
#include "anglemeasurement.h"

#include "anglegeometry.h"
#include "curvepoints.h"
#include "emeasurements.h"
#include "labelplacement.h"
#include "plotwidget.h"
#include "qcpitemarc.h"
#include "rms.h"

#include <constants.h>
#include <logger.h>
#include <settings.h>

#include <QMouseEvent>

#include <cmath>

namespace
{
const QString regularAngleName = QStringLiteral("Угол");
const QString horizontalAngleName = QStringLiteral("Угол (Г)");
const QString verticalAngleName = QStringLiteral("Угол (В)");

// Intersections of parallel or failed fits come out infinite or NaN and are rejected through
// these.
bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool finite(QVector2D v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y());
}

// Pixels between the value label's corner and the cursor.
constexpr double kLabelShift = 4.0;

} // namespace

AngleMeasurement::AngleMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount,
                                   int segmentsNeeded)
    : Measurement(type, plot, 1), measurementName(name), curveCount(curveCount)
{
    createItems();
    // The lambda carries segmentsNeeded, 2 for the regular angle and 1 for the others, so
    // onMouseRelease knows when the selection is complete.
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this,
                          [this, segmentsNeeded](QMouseEvent* e) { onMouseRelease(e, segmentsNeeded); }));
    plot->setInteractions(int(QCP::iRangeZoom | QCP::iSelectPlottables) | PlotWidget::iRangeSelection);
    plot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    for (int i = 0; i < curveCount; ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stDataRange);
    // The angle format is read here and again in applySettings; valueText and valueUnit use this
    // copy.
    anglesInDeg = Settings::instance().angles_in_deg;
}

AngleMeasurement::~AngleMeasurement()
{
    removeFromPlot({firstLine, secondLine, valueLabel, arc});
}

void AngleMeasurement::createItems()
{
    firstLine = new QCPItemLine(parentPlot);
    firstLine->setPen(blackPen);
    secondLine = new QCPItemLine(parentPlot);
    secondLine->setPen(blackPen);
    arc = new QCPItemArc(parentPlot);
    arc->setPen(blackPen);
    valueLabel = new QCPItemText(parentPlot);
    valueLabel->setFont(plotFont);
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(firstLine), static_cast<QCPAbstractItem*>(secondLine),
          static_cast<QCPAbstractItem*>(arc), static_cast<QCPAbstractItem*>(valueLabel)})
        item->setLayer(QStringLiteral("overlay"));
    // The placer keeps valueLabel clear of the two legs and the arc it is given.
    labelPlacer =
        std::make_unique<LabelPlacer>(valueLabel, QList<QCPAbstractItem*>{firstLine, secondLine, arc});
    // Hidden until showAngle first draws an angle; green while the measurement is being made.
    setItemsVisible(false);
    setHighlighted(true);
}

QString AngleMeasurement::name() const
{
    return measurementName;
}

QString AngleMeasurement::valueText() const
{
    // noValueText both before any selection and while no angle was computed, as with parallel
    // legs.
    if (selectionCount() == 0 || !angleComputed)
        return noValueText;
    return AngleGeometry::angleText(angle, anglesInDeg);
}

QString AngleMeasurement::valueUnit() const
{
    return anglesInDeg ? QStringLiteral("°") : QStringLiteral("dms");
}

double AngleMeasurement::value() const
{
    return selectionCount() > 0 && angleComputed ? angle : 0.0;
}

QString AngleMeasurement::groupName() const
{
    return QStringLiteral("Углы");
}

void AngleMeasurement::setLabelLarge(bool large)
{
    setLabelItemLarge(valueLabel, large);
}

void AngleMeasurement::updateLabel()
{
    // Only labelText: the value line that setValueLabel appends is dropped.
    valueLabel->setText(labelText);
}

void AngleMeasurement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}

void AngleMeasurement::setHighlighted(bool on)
{
    const QPen& pen = on ? greenPen : blackPen;
    firstLine->setPen(pen);
    secondLine->setPen(pen);
    arc->setPen(pen);
}

void AngleMeasurement::applySettings()
{
    anglesInDeg = Settings::instance().angles_in_deg;
}

double AngleMeasurement::nominalValue() const
{
    // Taken from value(), so an angle never computed gives 0, whose nominal value is 0.
    return AngleGeometry::nominalAngle(value());
}

void AngleMeasurement::setItemsVisible(bool visible)
{
    firstLine->setVisible(visible);
    secondLine->setVisible(visible);
    arc->setVisible(visible);
    valueLabel->setVisible(visible);
}

void AngleMeasurement::setArc(QPointF corner1, QPointF corner2, int startAngle, int spanAngle)
{
    arc->topLeft->setCoords(corner1);
    arc->bottomRight->setCoords(corner2);
    arc->startAngle = startAngle;
    arc->spanAngle = spanAngle;
}

void AngleMeasurement::setValueLabel(const QString& valueText, QPointF position, double rotation,
                                     Qt::Alignment alignment)
{
    valueLabel->setText(labelText + "\n" + valueText);
    valueLabel->position->setCoords(float(position.x()), float(position.y()));
    valueLabel->setRotation(rotation);
    valueLabel->setPositionAlignment(alignment);
}

void AngleMeasurement::showAngle(QPointF vertex, QVector2D first, QVector2D second)
{
    // Parallel lines meet nowhere: keep what is drawn.
    if (!finite(vertex) || !finite(first) || !finite(second))
        return;
    const SelectionStep* step0 = selection(0);
    // Without a selected plottable on step 0 the cursor counts as (0, 0).
    const QPointF cursorPos = step0 && step0->plottable ? cursorInDisplayUnits() : QPointF(0, 0);
    const AngleGeometry::AngleShape shape = AngleGeometry::angleShape(vertex, first, second, cursorPos);

    setReperPoint(0, vertex);
    angle = shape.angle;
    angleComputed = true;
    setArc(shape.arcTopLeft, shape.arcBottomRight, shape.startAngle16, shape.spanAngle16);
    // angle and angleComputed are set above first, since valueText reads them.
    setValueLabel(valueText(), cursorPos, 0.0, Qt::AlignHCenter | Qt::AlignBottom);
    firstLine->start->setCoords(shape.firstLegFrom);
    firstLine->end->setCoords(shape.firstLegTo);
    secondLine->start->setCoords(shape.secondLegFrom);
    secondLine->end->setCoords(shape.secondLegTo);
    setItemsVisible(true);
    // The label belongs to the arc where the operator put it (the arc runs through the cursor;
    // with the cursor outside the angle's sector, at the arc's nearer end): it stands beside that
    // point on the side away from the vertex, clear of the legs and the arc, else at the nearest
    // free place around it, joined to it by a leader line, never nearer another measurement's
    // element. The spots follow the plot's scale: asked again at every placing (a zoom).
    const QPointF anchor = AngleGeometry::arcPointNear(vertex, shape, cursorPos);
    labelPlacer->setElement(anchor);
    // Captures anchor and vertex by value; the pixel vector from vertex to anchor gives the side
    // away from the vertex. Candidates: corner spots 4 pixels off, then 12 pixels off, then
    // centred above the anchor as the last choice.
    labelPlacer->setSpotSource([this, anchor, vertex] {
        const QCPAxis* x = parentPlot->xAxis;
        const QCPAxis* y = parentPlot->yAxis;
        const QPointF away = QPointF(x->coordToPixel(anchor.x()), y->coordToPixel(anchor.y())) -
                             QPointF(x->coordToPixel(vertex.x()), y->coordToPixel(vertex.y()));
        QVector<LabelSpot> spots = cornerSpotsAway(anchor, away, kLabelShift);
        spots += cornerSpotsAway(anchor, away, 3 * kLabelShift);
        spots.append({anchor, Qt::AlignHCenter | Qt::AlignBottom, QPointF()});
        return spots;
    });
    // While the label is being placed the prompt stays: the click fixes the value.
    if (!labelPending)
        emit statusText(name() + ": " + valueText());
}

bool AngleMeasurement::fitStepLine(int step, double* slope, double* intercept) const
{
    const SelectionStep* s = selection(step);
    if (!s || !s->plottable)
        return false;
    const CurveRange range = curveRange(*s);
    if (range.isEmpty())
        return false;
    // Coefficient 1 is the slope and 0 the intercept; non-finite coefficients report failure, so
    // no NaN reaches the geometry.
    const Algos::RMS fit(range.first, range.last);
    *slope = fit.getCoeff(1);
    *intercept = fit.getCoeff(0);
    return std::isfinite(*slope) && std::isfinite(*intercept);
}

void AngleMeasurement::recalculateAgainst(QVector2D second)
{
    if (!allStepsSelected())
        return;
    double s = 0;
    double c = 0;
    if (!fitStepLine(0, &s, &c))
        return;
    const SelectionStep* step0 = selection(0);
    // The vertex lies on the fitted line at the key of the last selected point, end being one past
    // it.
    const double x = curvePointKey(qobject_cast<QCPCurve*>(step0->plottable), int(step0->end - 1));
    // The reference direction is normalized: (10, 0) and (0, 10) become the x and y unit vectors.
    showAngle(QPointF(x, c + s * x), AngleGeometry::slopeDirection(s), second.normalized());
}

bool AngleMeasurement::finishAsItStands()
{
    // Acts only while the label waits for its click; the return tells whether it finished.
    if (finished || !labelPending)
        return false;
    finish();
    emit statusText(name() + ": " + valueText());
    // The marker hidden while the label was pending comes back.
    parentPlot->setSelectionMarkerVisible(true);
    logInfo(QStringLiteral("Finish"));
    // An angle never computed is no result.
    if (angleComputed)
        logInfo("Result - " + name() + ": " + valueText());
    return true;
}

void AngleMeasurement::onMouseRelease(QMouseEvent* event, int segmentsNeeded)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    // A pending label is fixed by this click; an empty drag is ignored; an incomplete selection
    // moves to its next step; the last step freezes the selection and asks where the value goes.
    if (labelPending) {
        finishAsItStands();
    } else if (!currentStepSelected()) {
        // A drag that selected nothing (a click, or a drag that picked no curve) uses up no step.
        return;
    } else if (selectionCount() < segmentsNeeded) {
        // One more stretch is needed: the next drag fills the next step.
        nextStep();
    } else {
        freezeSelection();
        labelPending = true;
        // The angle of the selection fixed now (the moves recalculate before the plot takes
        // their selection), then the prompt, which stays until the placing click.
        recalculate();
        emit measumentChanged();
        emit statusText(QStringLiteral("Расположите значение"));
        parentPlot->setSelectionMarkerVisible(false);
        parentPlot->replot(QCustomPlot::rpRefreshHint);
    }
}

RegularAngleMeasurement::RegularAngleMeasurement(PlotWidget* plot, int curveCount)
    : AngleMeasurement(M_REGULAR_ANGLE, plot, regularAngleName, curveCount, 2)
{
    logInfo(QStringLiteral("RegularAngleMeasurement started"));
}

void RegularAngleMeasurement::recalculate()
{
    // Until both steps hold data only the prompt is shown.
    if (selectionCount() < 2 || !allStepsSelected()) {
        emit statusText(QStringLiteral("Выделите два отрезка данных"));
        return;
    }
    double s1 = 0, c1 = 0, s2 = 0, c2 = 0;
    // Parallel legs meet nowhere: the drawing stays as it was.
    if (!fitStepLine(0, &s1, &c1) || !fitStepLine(1, &s2, &c2) || AngleGeometry::parallelSlopes(s1, s2))
        return;
    showAngle(AngleGeometry::lineIntersection(s1, c1, s2, c2), AngleGeometry::slopeDirection(s1),
              AngleGeometry::slopeDirection(s2));
}

HorizontalAngleMeasurement::HorizontalAngleMeasurement(PlotWidget* plot, int curveCount)
    : AngleMeasurement(M_HORIZONTAL_ANGLE, plot, horizontalAngleName, curveCount, 1)
{
    logInfo(QStringLiteral("HorizontalAngleMeasurement started"));
}

void HorizontalAngleMeasurement::recalculate()
{
    // The single fitted line against the x axis, vertex at the end of the selected stretch.
    recalculateAgainst(QVector2D(10, 0));
}

VerticalAngleMeasurement::VerticalAngleMeasurement(PlotWidget* plot, int curveCount)
    : AngleMeasurement(M_VERTICAL_ANGLE, plot, verticalAngleName, curveCount, 1)
{
    logInfo(QStringLiteral("VerticalAngleMeasurement started"));
}

void VerticalAngleMeasurement::recalculate()
{
    // The single fitted line against the y axis, vertex at the end of the selected stretch.
    recalculateAgainst(QVector2D(0, 10));
}
