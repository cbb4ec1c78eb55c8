#include "findmaxpoint.h"

#include "emeasurements.h"
#include "plotwidget.h"

FindMaxPoint::FindMaxPoint(PlotWidget* plot, int curveCount)
    : AdditionalGeometrySelection(M_FIND_MAX_POINT, plot, QStringLiteral("Точка максимума"), curveCount)
{
    plot->setInteractions(int(QCP::iRangeZoom | QCP::iSelectPlottables) | PlotWidget::iRangeSelection);
    plot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    createReperPoints(1);
    for (int i = 0; i < curveCount; ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stDataRange);
}

void FindMaxPoint::recalculate()
{
    markExtreme(true);
}
