/*
 * Implements the two levelling tools. A drag selects one stretch of the trace curves, or two, and
 * recalculate fits a least-squares line to the selection. The left release that completes the
 * selection rotates the first curveCount curves about the first selected point, so that line
 * becomes horizontal. The shared levelCurves then finishes the measurement, returns the curves to
 * single-point selection and reports the angle, the centre and the fitted line.
 */
#include "layflatmeasurement.h"

#include "curveindex.h"
#include "curvepoints.h"
#include "emeasurements.h"
#include "layflatgeometry.h"
#include "plotwidget.h"

#include <constants.h>
#include <logger.h>
#include <numberformat.h>

#include <QDebug>
#include <QMouseEvent>

const QString layFlatRefusedText =
    QStringLiteral("Укладка невозможна: по выделенному участку нельзя провести прямую");

// The base starts with no reference points: these tools work only from range selections, enabled
// here on at most curveCount of the plot's curves.
LayFlatBase::LayFlatBase(int type, PlotWidget* plot, int curveCount)
    : Measurement(type, plot, 0), curveCount(curveCount)
{
    if (!parentPlot)
        return;
    addConnection(connect(parentPlot, &QCustomPlot::mouseRelease, this, &LayFlatBase::onMouseRelease));
    parentPlot->setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables | PlotWidget::iRangeSelection);
    parentPlot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    for (int i = 0; i < curveCount && i < parentPlot->curveCount(); ++i)
        if (QCPCurve* c = parentPlot->curve(i))
            c->setSelectable(QCP::stDataRange);
}

QString LayFlatBase::valueText() const
{
    return noValueText;
}

// Only a left-button release ends a selection step; every other button is ignored.
void LayFlatBase::onMouseRelease(QMouseEvent* event)
{
    if (event && event->button() == Qt::LeftButton)
        released();
}

bool LayFlatBase::levelCurves(double* angleTarget, QPointF* centreTarget)
{
    // These are the coefficients of the last fit. levellingAngle refuses them if either is not
    // finite, and then nothing is rotated.
    const double c0 = fitter.getCoeff(0);
    const double c1 = fitter.getCoeff(1);
    double angle = 0.0;
    const SelectionStep* step = selection(0);
    if (!levellingAngle(c0, c1, &angle) || !step || !parentPlot) {
        emit statusText(layFlatRefusedText);
        return false;
    }
    // The rotation centre is the point of the selected curve at the first selection's start index.
    QCPCurve* curve = qobject_cast<QCPCurve*>(step->plottable);
    QPointF centre(curvePointKey(curve, int(step->begin)), curvePointValue(curve, int(step->begin)));
    // With both targets given, the angle and centre are written there and read back, so the
    // rotation uses what the caller's storage holds. With only one target, or none, the computed
    // values are used.
    if (angleTarget && centreTarget) {
        *angleTarget = angle;
        *centreTarget = centre;
        angle = *angleTarget;
        centre = *centreTarget;
    }
    // Each curve gets new turned data and is then marked changed, as rotateCurveData requires of
    // its caller.
    for (int i = 0; i < curveCount && i < parentPlot->curveCount(); ++i)
        if (QCPCurve* c = parentPlot->curve(i)) {
            rotateCurveData(c, centre, angle);
            markPointsChanged(c);
        }
    finish();
    // After finishing, the curves go back to single-point selection, which ends range selection on
    // them.
    for (int i = 0; i < curveCount && i < parentPlot->curveCount(); ++i)
        if (QCPCurve* c = parentPlot->curve(i))
            c->setSelectable(QCP::stSingleData);
    emit setNewAngleAndCenterRot(angle, centre);
    emit graphDataChanged();
    // The line fitted before the turn, kept in millimetres: the status says it in any unit.
    levelled = true;
    // The intercept is kept in millimetres: c0, which is in the unit in force, times
    // millimetresPer. statusReading converts it back at display time.
    levelledInterceptMm = c0 * DisplayUnit::current().millimetresPer();
    levelledSlope = c1;
    emit statusText(statusReading());
    return true;
}

// Before levelling, the base reading is used. Afterwards, the stored millimetre intercept is shown
// in whatever unit is current, so the text stays right after a unit change.
QString LayFlatBase::statusReading() const
{
    if (!levelled)
        return Measurement::statusReading();
    const DisplayUnit unit = DisplayUnit::current();
    return QStringLiteral("Укладка готова: [сдвиг ") +
           lengthText(levelledInterceptMm * unit.perMillimetre(), unit) + QStringLiteral(", наклон ") +
           fixedNumberText(levelledSlope, 6) + QStringLiteral("]");
}

LayFlatMeasurement::LayFlatMeasurement(PlotWidget* plot, int curveCount)
    : LayFlatBase(M_LAY_FLAT, plot, curveCount)
{
}

// The line is fitted only when every step has a selection. An empty curve range leaves the
// previous fit in place.
void LayFlatMeasurement::recalculate()
{
    if (!allStepsSelected())
        return;
    const CurveRange run = curveRange(*selection(0));
    if (!run.isEmpty())
        fitter = Algos::RMS(run.first, run.last);
}

void LayFlatMeasurement::setupSelectionMarker()
{
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(false);
}

// A release with no selection keeps the tool waiting. Otherwise the selection is frozen before
// levelling, so the range no longer moves.
void LayFlatMeasurement::released()
{
    logger.log(LogLevel::INFO, "LayFlat released ");
    if (!currentStepSelected())
        return; // a drag that selected nothing: still waiting for the line
    freezeSelection();
    // A valid fit can still be refused by levelCurves if its coefficients are not finite.
    if (fitter.isValid())
        levelCurves();
}

LayFlatByTwoMeasurement::LayFlatByTwoMeasurement(PlotWidget* plot, int curveCount, double* angleTarget,
                                                 QPointF* centreTarget)
    : LayFlatBase(M_LAY_FLAT_BY_TWO, plot, curveCount), angleTarget(angleTarget), centreTarget(centreTarget)
{
}

void LayFlatByTwoMeasurement::recalculate()
{
    // Until two selections exist, each recalculate shows the prompt and keeps the old fit.
    if (!allStepsSelected() || selectionCount() != 2) {
        emit statusText(QStringLiteral("Выделите две линии"));
        return;
    }
    const CurveRange first = curveRange(*selection(0));
    const CurveRange second = curveRange(*selection(1));
    if (first.isEmpty() || second.isEmpty())
        return;
    // Both runs as one set of points (each read from its own curve).
    if (first.curve == second.curve) {
        fitter = Algos::RMS(first.first, first.last, second.first, second.last);
    } else {
        QVector<double> xs, ys;
        for (const CurveRange& r : {first, second})
            for (const QCPCurveData* p = r.first; p < r.last; ++p) {
                xs.append(p->key);
                ys.append(p->value);
            }
        fitter = Algos::RMS(xs, ys);
    }
}

void LayFlatByTwoMeasurement::released()
{
    logger.log(LogLevel::INFO, "LayFlatByTwo released ");
    if (!currentStepSelected())
        return; // a drag that selected nothing uses up no step
    // The first selection only advances to the second step; levelling waits for two.
    if (selectionCount() < 2) {
        nextStep();
        return;
    }
    freezeSelection();
    if (parentPlot)
        parentPlot->replot(QCustomPlot::rpRefreshHint);
    // The manager's storage is passed, so the angle and centre also land there.
    if (fitter.isValid())
        levelCurves(angleTarget, centreTarget);
    else
        qDebug() << "Invalid RMS";
}
