/*
 * Rz measurement of the selected stretch. The roughness search calls calculateParameter once per
 * tried cut-off, and it hands that filtered profile and cut-off to Algos::calcRz.
 */
#include "rzmeasurement.h"

#include "emeasurements.h"

#include <logger.h>
#include <parameters.h>

RZMeasurement::RZMeasurement(PlotWidget* plot, int curveCount)
    : RoughnessMeasurement(M_RZ, plot, measurementTypeName(M_RZ), 1)
{
    // Prepares the selection for the given number of curves before anything is measured.
    prepareSelection(curveCount);
    logger.log(LogLevel::INFO, "RZMeasurement started");
}

double RZMeasurement::calculateParameter(const TraceData& profile, double cutoff) const
{
    return Algos::calcRz(profile, cutoff);
}
