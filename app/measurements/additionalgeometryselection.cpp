/*
 * Extreme-point measurement: the constructor turns on realtime range selection by dragging and
 * makes the first curveCount curves selectable as data ranges. markExtreme, for derived classes,
 * searches step 0's range with extremePointIndex for its highest or lowest point and moves
 * reference point 0 there. The left-button release freezes the selection, puts those curves back
 * to single-point selection and finishes. Value, text and unit stay empty until a point was found.
 */
#include "additionalgeometryselection.h"

#include "curvepoints.h"
#include "geometrytext.h"
#include "plotwidget.h"

#include <QMouseEvent>

#include <cmath>

AdditionalGeometrySelection::AdditionalGeometrySelection(int type, PlotWidget* plot, const QString& name,
                                                         int curveCount)
    : Measurement(type, plot, 0), curveCount(curveCount), measurementName(name)
{
    addConnection(
        connect(plot, &QCustomPlot::mouseRelease, this, &AdditionalGeometrySelection::onMouseRelease));
    plot->setInteractions(int(QCP::iRangeZoom | QCP::iSelectPlottables) | PlotWidget::iRangeSelection);
    plot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    createReperPoints(1);
    // Indices with no curve on the plot are skipped by the null check.
    for (int i = 0; i < curveCount; ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stDataRange);
}

AdditionalGeometrySelection::~AdditionalGeometrySelection() {}

QString AdditionalGeometrySelection::name() const
{
    return measurementName;
}

QString AdditionalGeometrySelection::valueText() const
{
    if (!found)
        return QString();
    // Written like every other value of the unit (its decimals, never "-0.0000").
    return pointText(extreme, unit);
}

double AdditionalGeometrySelection::value() const
{
    return found ? extreme.y() : 0.0;
}

QString AdditionalGeometrySelection::groupName() const
{
    return QStringLiteral("Доп геометрия Линии");
}

void AdditionalGeometrySelection::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}

void AdditionalGeometrySelection::markExtreme(bool largest)
{
    if (!allStepsSelected())
        return;
    const CurveRange range = curveRange(*selection(0));
    const int i = extremePointIndex(range.first, range.last, largest);
    // A negative index means the range had no point with two numeric coordinates; without
    // reference point 0 there is nothing to move.
    if (i < 0 || reperPoints.isEmpty())
        return;
    extreme = QPointF(range.first[i].key, range.first[i].value);
    // The unit is kept with the point, so valueText and valueUnit write it in the unit it was
    // found in.
    unit = DisplayUnit::current();
    found = true;
    setReperPoint(0, extreme);
    emit statusText(measurementName + QStringLiteral(": ") + valueText());
}

void AdditionalGeometrySelection::onMouseRelease(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    freezeSelection();
    for (int i = 0; i < curveCount; ++i)
        if (QCPCurve* c = parentPlot->curve(i))
            c->setSelectable(QCP::stSingleData);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
    finish();
}

int extremePointIndex(const QCPCurveData* first, const QCPCurveData* last, bool largest)
{
    int best = -1;
    // Only a strictly greater (or smaller) value replaces best, so ties keep the earlier point:
    // values 2, 5, 5 with largest give 1. A NaN key also skips the point.
    for (const QCPCurveData* p = first; p < last; ++p) {
        if (std::isnan(p->value) || std::isnan(p->key))
            continue;
        const int i = int(p - first);
        if (best < 0 || (largest ? p->value > first[best].value : p->value < first[best].value))
            best = i;
    }
    return best;
}
