#pragma once

#include "errormeasurement.h"

// Circularity of one selected stretch: the spread of the radial deviations from the
// least-squares circle through it. The compared circle is drawn with the band.
class RDEMeasurement : public ErrorMeasurement
{
    Q_OBJECT
public:
    RDEMeasurement(PlotWidget* plot, int curveCount);
    void recalculate() override;
    QString groupName() const override { return QStringLiteral("Отклонения"); }

protected:
    // With `filtered`, the deviations are smoothed by a sliding median over 0.25 mm of x first.
    RDEMeasurement(PlotWidget* plot, int curveCount, bool filtered, const char* startLine);

private:
    bool filtered = false;
};

// RDEMeasurement with the deviations smoothed by a sliding median over 0.25 mm of x; a
// selection narrower than about 1.5 windows gives no filtered value.
class RadiusDisplacementFilterErrorMeasurement : public RDEMeasurement
{
    Q_OBJECT
public:
    RadiusDisplacementFilterErrorMeasurement(PlotWidget* plot, int curveCount);
    QString groupName() const override { return QStringLiteral("Отклонения от радиуса с фильтрацией"); }
};
