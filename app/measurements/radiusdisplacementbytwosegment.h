#pragma once

#include "errormeasurement.h"

// Circularity of an interrupted circular contour: several stretches of one trace, one circle
// fitted through all of them, and the radial deviations over the whole span from the first to
// the last selected point, the gaps between the stretches included.
class RadiusDisplacementErrorMeasurementByTwoSegment : public ErrorMeasurement
{
    Q_OBJECT
public:
    RadiusDisplacementErrorMeasurementByTwoSegment(PlotWidget* plot, int curveCount, int segmentCount);
    void recalculate() override;
    QString groupName() const override { return QStringLiteral("Отклонения от окружности по участкам"); }

protected:
    RadiusDisplacementErrorMeasurementByTwoSegment(PlotWidget* plot, int curveCount, int segmentCount,
                                                   bool filtered, const char* startLine);

private:
    bool filtered = false;
};

// The same with the deviations smoothed by the sliding median over 0.25 mm of x.
class RDEMFiterByTwoSegment : public RadiusDisplacementErrorMeasurementByTwoSegment
{
    Q_OBJECT
public:
    RDEMFiterByTwoSegment(PlotWidget* plot, int curveCount, int segmentCount);
    QString groupName() const override { return QStringLiteral("Отклонения от окружности с фильтрацией"); }
};
