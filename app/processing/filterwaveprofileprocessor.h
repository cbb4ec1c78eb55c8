#pragma once

#include "idatapostprocessor.h"

// Replaces the data by its waviness profile: Gaussian band between λc and 2·λc (µm), trimmed by
// λc/2 at both ends; named "Filter " + λc.
class FilterWaveProfileProcessor : public IDataPostProcessor
{
public:
    explicit FilterWaveProfileProcessor(double cutoff);
    void process(TraceData& data) override;

    double cutoff;
};
