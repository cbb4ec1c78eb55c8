/*
 * Ra of one selected stretch: the calculation is handed to Algos::calcRa with the profile and
 * cutoff the roughness base supplies.
 */
#include "rameasurement.h"

#include "emeasurements.h"

#include <logger.h>
#include <parameters.h>

RAMeasurement::RAMeasurement(PlotWidget* plot, int curveCount)
    : RoughnessMeasurement(M_RA, plot, measurementTypeName(M_RA), 1)
{
    prepareSelection(curveCount);
    logger.log(LogLevel::INFO, "RAMeasurement started");
}

double RAMeasurement::calculateParameter(const TraceData& profile, double cutoff) const
{
    return Algos::calcRa(profile, cutoff);
}
