#pragma once

#include "idatapostprocessor.h"

// Subtracts the smallest height (column 1) from every height, so the lowest point becomes 0;
// named "YZeronator".
class YZeronator : public IDataPostProcessor
{
public:
    YZeronator();
    void process(TraceData& data) override;
};
