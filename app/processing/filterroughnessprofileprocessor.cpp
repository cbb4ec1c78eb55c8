#include "filterroughnessprofileprocessor.h"

#include "filters.h"

FilterRoughnessProfileProcessor::FilterRoughnessProfileProcessor(double cutoff)
    : IDataPostProcessor(QStringLiteral("Filter ") + QString::number(cutoff, 'g', 6)), cutoff(cutoff)
{
}

void FilterRoughnessProfileProcessor::process(TraceData& data)
{
    TraceData filtered = Algos::gaussFilter(data, cutoff, Algos::shortCutoffFor(cutoff));
    // A set the filter cannot take (no points) keeps its column count, so the working set
    // stays in shape for its readers.
    if (filtered.size() != data.size())
        filtered = TraceData(data.size());
    data = filtered;
}
