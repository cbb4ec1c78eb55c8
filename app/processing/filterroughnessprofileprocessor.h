#pragma once

#include "idatapostprocessor.h"

// Replaces the data by its roughness profile: Gaussian band between λs (short cut-off rule) and
// the cut-off λc (µm), trimmed by λc/2 at both ends; named "Filter " + λc.
class FilterRoughnessProfileProcessor : public IDataPostProcessor
{
public:
    explicit FilterRoughnessProfileProcessor(double cutoff);
    void process(TraceData& data) override;

    double cutoff;
};
