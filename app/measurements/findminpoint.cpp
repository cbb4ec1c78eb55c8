#include "findminpoint.h"

#include "emeasurements.h"
#include "plotwidget.h"

FindMinPoint::FindMinPoint(PlotWidget* plot, int curveCount)
    : AdditionalGeometrySelection(M_FIND_MIN_POINT, plot, QStringLiteral("Точка минимума"), curveCount)
{
    plot->setInteractions(int(QCP::iRangeZoom | QCP::iSelectPlottables) | PlotWidget::iRangeSelection);
    plot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    createReperPoints(1);
    for (int i = 0; i < curveCount; ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stDataRange);
}

void FindMinPoint::recalculate()
{
    markExtreme(false);
}
