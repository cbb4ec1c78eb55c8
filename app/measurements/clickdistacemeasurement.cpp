/*
 * Provides the shared machinery of the click-built geometry. The tool constructor makes the first
 * curves selectable as single points and shows the selection marker; the coefficient constructor
 * only creates a hidden straight line item. Subclasses take points from the marker, place the line
 * through setLinePoints and end with finishByClick. valueText formats the stored coefficients in
 * lineUnit, and applySettings rescales them when the display unit changes.
 */
#include "clickdistacemeasurement.h"

#include "constants.h"
#include "emeasurements.h"
#include "geometrytext.h"
#include "plotwidget.h"

#include <cmath>

ClickDistaceMeasurement::ClickDistaceMeasurement(int type, PlotWidget* plot, const QString& name,
                                                 int curveCount)
    : ClickDistaceMeasurement(type, plot, name)
{
    // Bounded by both counts, so indices past the plot's curves are never asked for; null curves
    // are skipped.
    for (int i = 0; i < curveCount && i < plot->curveCount(); ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stSingleData);
    plot->setSelectionMarkerVisible(true);
}

ClickDistaceMeasurement::ClickDistaceMeasurement(int type, PlotWidget* plot, const QString& name)
    : Measurement(type, plot, 0), measurementName(name)
{
    line = new QCPItemStraightLine(plot);
    line->setPen(blackPen);
    line->setVisible(false);
    placeValueLabel = false;
}

ClickDistaceMeasurement::~ClickDistaceMeasurement()
{
    removeFromPlot({line});
}

QString ClickDistaceMeasurement::valueText() const
{
    // Unfinished elements and elements with fewer than two coefficients show an empty text.
    if (!isFinished() || coefficients.size() < 2)
        return QString();
    // The form depends on the type alone: every type other than the two axis lines is written as a
    // slanted line.
    const LineForm form = type() == M_CLICK_HORIZONTAL_LINE ? LineForm::Horizontal
                          : type() == M_CLICK_VERTICAL_LINE ? LineForm::Vertical
                                                            : LineForm::Slanted;
    return lineText(form, coefficients[0], coefficients[1], lineUnit);
}

void ClickDistaceMeasurement::applySettings()
{
    const DisplayUnit now = DisplayUnit::current();
    const double factor = lineUnit.factorTo(now);
    lineUnit = now;
    if (factor != 1.0)
        rescale(factor);
}

void ClickDistaceMeasurement::rescale(double factor)
{
    // The slope in coefficients[0] is a ratio of two lengths and keeps its value; a factor of 1000
    // turns y = 1.5 into y = 1500.
    if (coefficients.size() >= 2)
        coefficients[1] *= factor;
    // Both endpoints scale about the origin, so the line passes through the scaled positions.
    line->point1->setCoords(line->point1->coords() * factor);
    line->point2->setCoords(line->point2->coords() * factor);
}

QString ClickDistaceMeasurement::groupName() const
{
    return QStringLiteral("Доп геометрия Линии");
}

void ClickDistaceMeasurement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}

void ClickDistaceMeasurement::setHighlighted(bool on)
{
    line->setPen(on ? greenPen : blackPen);
}

bool ClickDistaceMeasurement::hasFiniteLine() const
{
    return coefficients.size() >= 2 && std::isfinite(coefficients[0]) && std::isfinite(coefficients[1]);
}

void ClickDistaceMeasurement::setLinePoints(const QPointF& p1, const QPointF& p2)
{
    const bool finite =
        std::isfinite(p1.x()) && std::isfinite(p1.y()) && std::isfinite(p2.x()) && std::isfinite(p2.y());
    if (!finite || p1 == p2) {
        line->setVisible(false);
        return;
    }
    line->point1->setCoords(p1);
    line->point2->setCoords(p2);
    line->setVisible(true);
}

CurvePointRef ClickDistaceMeasurement::markerPoint() const
{
    return curvePointRef(parentPlot->selectionMarkerCurve(), parentPlot->selectionMarkerIndex());
}

void ClickDistaceMeasurement::takeMarkerPoint(CurvePointRef* ref, bool* taken)
{
    *ref = markerPoint();
    *taken = true;
}

void ClickDistaceMeasurement::finishByClick()
{
    // recalculate fills the coefficients before finish, so valueText, which requires isFinished,
    // already sees the final line when listeners react to measumentFinished.
    recalculate();
    finish();
    emit measumentFinished();
}
