/*
 * Base of the drawing comparisons: the constructor makes the first curveCount curves the plot has
 * selectable as single points and shows the selection marker, which setupSelectionMarker shows
 * again.
 */
#include "compareplanemeasurement.h"

#include "plotwidget.h"

ComparePlaneMeasurement::ComparePlaneMeasurement(int type, PlotWidget* plot, const QString& name,
                                                 int curveCount)
    : Measurement(type, plot, 0), measurementName(name)
{
    for (int i = 0; i < curveCount && i < plot->curveCount(); ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stSingleData);
    plot->setSelectionMarkerVisible(true);
    placeValueLabel = true;
}

QString ComparePlaneMeasurement::groupName() const
{
    return QStringLiteral("Сравнение с чертежём");
}

void ComparePlaneMeasurement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}
