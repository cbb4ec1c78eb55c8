#pragma once

#include "idatapostprocessor.h"

// Sliding median of the heights (column 1) over `window` points; named "Median" + window.
class DataMedianFilterProcessor : public IDataPostProcessor
{
public:
    explicit DataMedianFilterProcessor(int window);
    void process(TraceData& data) override;

    int window;
};
