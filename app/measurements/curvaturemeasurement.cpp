/*
 * Measures a radius of curvature from ranges of curve points selected in stepsNeeded steps; each
 * left release with a non-empty selection uses up one step. After the last step the selection is
 * frozen, and then either a label-placing stage begins or the measurement finishes at once.
 * fitCircle passes each step's point range, from first up to last, to Algos::hyperCircleFit.
 * drawRadius shows the circle, an arrow from the centre towards the cursor and the value label,
 * whose spot LabelPlacer picks from candidates rebuilt at every placing. valueText shows a length
 * only once radiusDrawn is set; the display unit is read on construction and on applySettings.
 */
#include "curvaturemeasurement.h"

#include "algos_plot.h"
#include "curvepoints.h"
#include "labelplacement.h"
#include "plotwidget.h"

#include <constants.h>
#include <logger.h>
#include <numberformat.h>

#include <QMouseEvent>
#include <QVector2D>

#include <cmath>

namespace
{
bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Pixels between the value label's corner and the cursor.
constexpr double kLabelShift = 4.0;
} // namespace

// The release handler captures stepsNeeded, so each subclass's step count reaches onMouseRelease
// without being stored.
CurvatureMeasurement::CurvatureMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount,
                                           int stepsNeeded)
    : Measurement(type, plot, 1), measurementName(name), curveCount(curveCount)
{
    createItems();
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this,
                          [this, stepsNeeded](QMouseEvent* e) { onMouseRelease(e, stepsNeeded); }));
    // Zoom, plottable selection and range selection, with the rectangle selecting while it is
    // dragged, so a drag picks a run of points on a curve.
    plot->setInteractions(int(QCP::iRangeZoom | QCP::iSelectPlottables) | PlotWidget::iRangeSelection);
    plot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    // Curves give whole data ranges here; onMouseRelease turns them back to single points when it
    // finishes without a label.
    for (int i = 0; i < curveCount; ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stDataRange);
    renewDisplayUnit();
}

CurvatureMeasurement::~CurvatureMeasurement()
{
    removeFromPlot({radiusLine, valueLabel, circle});
}

void CurvatureMeasurement::createItems()
{
    radiusLine = new QCPItemLine(parentPlot);
    radiusLine->setPen(blackPen);
    radiusLine->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10, false));
    circle = new QCPItemEllipse(parentPlot);
    circle->setPen(blackPen);
    valueLabel = new QCPItemText(parentPlot);
    valueLabel->setFont(plotFont);
    // All three items go on the overlay layer.
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(radiusLine), static_cast<QCPAbstractItem*>(circle),
          static_cast<QCPAbstractItem*>(valueLabel)})
        item->setLayer(QStringLiteral("overlay"));
    labelPlacer = std::make_unique<LabelPlacer>(valueLabel, QList<QCPAbstractItem*>{radiusLine, circle});
    // Hidden until drawRadius shows them; setHighlighted(true) gives the circle and line the green
    // pen from the start.
    setItemsVisible(false);
    setHighlighted(true);
}

QString CurvatureMeasurement::name() const
{
    return measurementName;
}

QString CurvatureMeasurement::valueText() const
{
    // A radius measurement without a drawn radius has no result yet.
    if (!selection(0) || !radiusDrawn)
        return noValueText;
    return lengthText(radiusValue, displayUnit);
}

double CurvatureMeasurement::value() const
{
    return selection(0) ? radiusValue : 0.0;
}

QString CurvatureMeasurement::groupName() const
{
    return QStringLiteral("Радиусы");
}

void CurvatureMeasurement::setLabelLarge(bool large)
{
    setLabelItemLarge(valueLabel, large);
}

void CurvatureMeasurement::updateLabel()
{
    valueLabel->setText(labelText);
}

void CurvatureMeasurement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}

void CurvatureMeasurement::setHighlighted(bool on)
{
    const QPen& pen = on ? greenPen : blackPen;
    radiusLine->setPen(pen);
    circle->setPen(pen);
}

void CurvatureMeasurement::applySettings()
{
    renewDisplayUnit();
}

void CurvatureMeasurement::renewDisplayUnit()
{
    displayUnit = DisplayUnit::current();
}

void CurvatureMeasurement::drawCircle(QPointF centre, double r)
{
    // The ellipse's bounding box is the centre plus or minus r on both axes: centre (10, 5) with r
    // 2 gives corners (8, 3) and (12, 7).
    circle->topLeft->setCoords(centre.x() - r, centre.y() - r);
    circle->bottomRight->setCoords(centre.x() + r, centre.y() + r);
}

void CurvatureMeasurement::drawRadius(QPointF centre, double r)
{
    // Before every step is selected the arrow points from the centre towards the origin.
    const QPointF cursorPos = allStepsSelected() ? cursorInDisplayUnits() : QPointF(0, 0);
    setReperPoint(0, centre);
    const QVector2D c(centre);
    // A cursor on the centre normalizes to a null vector, so the arrow has no length.
    const QVector2D dir = (QVector2D(cursorPos) - c).normalized();
    radiusValue = r;
    // Set before setLabel, so the valueText below yields the length and not noValueText.
    radiusDrawn = true;
    drawCircle(centre, r);
    setLabel(labelText + "\n" + valueText(), QPointF(float(cursorPos.x()), float(cursorPos.y())), 0.0,
             Qt::AlignHCenter | Qt::AlignBottom);
    radiusLine->start->setCoords(c.toPointF());
    // The tip lies on the circle: centre (0, 0), cursor (3, 4) and r 10 give a direction of (0.6,
    // 0.8) and a tip at (6, 8).
    radiusLine->end->setCoords((c + dir * float(r)).toPointF());
    setItemsVisible(true);
    // The label at the cursor, on the side away from the centre, clear of the arrow and the
    // circle; with the cursor inside the circle beside it, or else just past the arrow's tip.
    // The spots follow the plot's scale: asked again at every placing (a zoom).
    const QPointF anchor(float(cursorPos.x()), float(cursorPos.y()));
    labelPlacer->setElement(anchor);
    // `away` is the centre-to-tip vector in pixels. The candidates are the cursor's corners facing
    // away from the centre, the tip's corners, one spot past the strokes, and a spot centred above
    // the cursor.
    labelPlacer->setSpotSource([this, anchor, centre] {
        const QPointF away = radiusLine->end->pixelPosition() - radiusLine->start->pixelPosition();
        QVector<LabelSpot> spots = cornerSpotsAway(anchor, away, kLabelShift);
        spots += cornerSpotsAway(radiusLine->end->coords(), away, kLabelShift);
        spots.append(spotPastStrokes(valueLabel, centre, anchor, {radiusLine, circle}, kLabelShift));
        spots.append({anchor, Qt::AlignHCenter | Qt::AlignBottom, QPointF()});
        return spots;
    });
    // While the label is being placed the prompt stays: the click fixes the value.
    if (!pendingLabel)
        emit statusText(name() + ": " + valueText());
}

void CurvatureMeasurement::setLabel(const QString& text, QPointF position, double rotation, int alignment)
{
    valueLabel->setText(text);
    valueLabel->position->setCoords(position);
    valueLabel->setRotation(rotation);
    valueLabel->setPositionAlignment(Qt::Alignment(alignment));
}

void CurvatureMeasurement::setItemsVisible(bool visible)
{
    radiusLine->setVisible(visible);
    circle->setVisible(visible);
    valueLabel->setVisible(visible);
}

void CurvatureMeasurement::setCircleVisible(bool visible)
{
    circle->setVisible(visible);
}

bool CurvatureMeasurement::stepHasPoints(int step) const
{
    // True only for an existing step with a plottable and a non-empty range.
    const SelectionStep* s = selection(step);
    return s && s->plottable && !curveRange(*s).isEmpty();
}

bool CurvatureMeasurement::fitCircle(const std::vector<int>& steps, QPointF* centre, double* r) const
{
    QVector<const QCPCurveData*> starts;
    QVector<const QCPCurveData*> ends;
    for (int step : steps) {
        const SelectionStep* s = selection(step);
        // Any requested step that is missing or has no plottable fails the whole fit; steps with
        // empty ranges are just skipped.
        if (!s || !s->plottable)
            return false;
        const CurveRange range = curveRange(*s);
        if (!range.isEmpty()) {
            starts.append(range.first);
            ends.append(range.last);
        }
    }
    if (starts.isEmpty())
        return false;
    double c[2];
    double radius = 0;
    Algos::hyperCircleFit(starts, ends, c, &radius);
    // Fewer than three distinct points or collinear points give no circle.
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(radius))
        return false;
    *centre = QPointF(c[0], c[1]);
    *r = radius;
    return true;
}

std::vector<QPointF> CurvatureMeasurement::selectedPoints(int step) const
{
    std::vector<QPointF> points;
    const SelectionStep* s = selection(step);
    if (!s)
        return points;
    const CurveRange range = curveRange(*s);
    points.reserve(size_t(range.size()));
    // The range runs from first up to last, last excluded; points with a non-finite coordinate are
    // dropped, and a missing step gives an empty list.
    for (const QCPCurveData* p = range.first; p != range.last; ++p) {
        const QPointF q(p->key, p->value);
        if (finite(q))
            points.push_back(q);
    }
    return points;
}

bool CurvatureMeasurement::finishAsItStands()
{
    // Acts only while a label waits for its placing click, so a second call or an unfinished
    // selection returns false.
    if (finished || !pendingLabel)
        return false;
    finish();
    emit statusText(name() + ": " + valueText());
    parentPlot->setSelectionMarkerVisible(true);
    logInfo(QStringLiteral("finished"));
    // A radius never drawn is no result.
    if (radiusDrawn)
        logInfo("Result - " + name() + ": " + valueText());
    return true;
}

void CurvatureMeasurement::onMouseRelease(QMouseEvent* event, int stepsNeeded)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    // While the label waits, any left release is the placing click.
    if (pendingLabel) {
        finishAsItStands();
    } else if (!currentStepSelected()) {
        // A drag that selected nothing uses up no step.
        return;
    } else if (selectionCount() < stepsNeeded) {
        // With stepsNeeded 2, the first selecting release gives a count of 1 and moves on to the
        // next step; the second gives 2 and freezes the selection.
        nextStep();
    } else {
        freezeSelection();
        if (placeValueLabel) {
            pendingLabel = true;
            // The radius of the selection fixed now (the moves recalculate before the plot takes
            // their selection), then the prompt, which stays until the placing click.
            recalculate();
            emit measumentChanged();
            emit statusText(QStringLiteral("Расположите значение"));
            // The marker is hidden while the label is being placed.
            parentPlot->setSelectionMarkerVisible(false);
            parentPlot->replot(QCustomPlot::rpRefreshHint);
        } else {
            finish();
            emit statusText(name());
            // Curves go back to single-point selection once the measurement is finished.
            for (int i = 0; i < curveCount; ++i)
                if (QCPCurve* c = parentPlot->curve(i))
                    c->setSelectable(QCP::stSingleData);
            parentPlot->replot(QCustomPlot::rpRefreshHint);
            parentPlot->setSelectionMarkerVisible(true);
            emit measumentFinished();
        }
    }
}
