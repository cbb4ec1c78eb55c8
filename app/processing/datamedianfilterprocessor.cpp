/*
 * Wraps Algos::medianFilter with the window given at construction; a window of 5 is named Median5.
 */
#include "datamedianfilterprocessor.h"

#include "filters.h"

DataMedianFilterProcessor::DataMedianFilterProcessor(int window)
    : IDataPostProcessor(QStringLiteral("Median") + QString::number(window)), window(window)
{
}

void DataMedianFilterProcessor::process(TraceData& data)
{
    Algos::medianFilter(window, data);
}
