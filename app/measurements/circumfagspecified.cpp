#include "circumfagspecified.h"

#include "curvaturesearch.h"
#include "emeasurements.h"

#include <logger.h>
#include <settings.h>

#include <cmath>
#include <limits>

namespace
{
// Index of a unit suffix (0 мм, 1 мкм, 2 нм); -1 for any other text.
int unitIndex(const QString& suffix)
{
    if (suffix == QStringLiteral("мм"))
        return 0;
    if (suffix == QStringLiteral("мкм"))
        return 1;
    if (suffix == QStringLiteral("нм"))
        return 2;
    return -1;
}
} // namespace

CircumfAGSpecified::CircumfAGSpecified(PlotWidget* plot, int curveCount, double radius)
    : CurvatureMeasurement(M_CIRCUMF_AG_SPECIFIED, plot, QStringLiteral("Радиус"), curveCount, 1),
      radius(radius)
{
    setName(QStringLiteral("Окружность"));
    placeValueLabel = false;
    logger.log(LogLevel::INFO, "CircumfAGMeasurement started");
}

void CircumfAGSpecified::applySettings()
{
    const int to = Settings::instance().axis_unit;
    const int from = unitIndex(unitSuffix);
    if (from >= 0 && to >= 0 && to <= 2 && from != to)
        radius *= std::pow(1000.0, to - from);
    renewUnitSuffix();
}

void CircumfAGSpecified::recalculate()
{
    if (!allStepsSelected())
        return;
    applySettings();
    if (!stepHasPoints(0))
        return;
    QPointF fitted(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    double fittedRadius = 0;
    fitCircle({0}, &fitted, &fittedRadius); // a failed fit starts the search from the centroid
    QPointF centre;
    if (!CurvatureSearch::placeCircle(selectedPoints(0), fitted, radius, &centre))
        return;
    centreX = centre.x();
    centreY = centre.y();
    setReperPoint(0, centre);
    drawCircle(centre, radius);
    setCircleVisible(true);
}

double CircumfAGSpecified::fitError(const std::vector<QPointF>& points, QPointF c) const
{
    return CurvatureSearch::fitError(points, c, radius);
}

bool CircumfAGSpecified::allPointsOutside(const std::vector<QPointF>& points, QPointF c) const
{
    return CurvatureSearch::allPointsOutside(points, c, radius);
}

QPointF CircumfAGSpecified::searchCircleCentre(const std::vector<QPointF>& points, QPointF start) const
{
    return CurvatureSearch::searchCircleCentre(points, start, radius);
}

QPointF CircumfAGSpecified::touchCircleToProfile(const std::vector<QPointF>& points, QPointF start) const
{
    return CurvatureSearch::touchCircleToProfile(points, start, radius);
}
