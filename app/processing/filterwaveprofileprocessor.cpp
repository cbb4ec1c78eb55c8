#include "filterwaveprofileprocessor.h"

#include "filters.h"

FilterWaveProfileProcessor::FilterWaveProfileProcessor(double cutoff)
    : IDataPostProcessor(QStringLiteral("Filter ") + QString::number(cutoff, 'g', 6)), cutoff(cutoff)
{
}

void FilterWaveProfileProcessor::process(TraceData& data)
{
    TraceData filtered = Algos::gaussFilter(data, cutoff, 2.0 * cutoff);
    // A set the filter cannot take (no points) keeps its column count, so the working set
    // stays in shape for its readers.
    if (filtered.size() != data.size())
        filtered = TraceData(data.size());
    data = filtered;
}
