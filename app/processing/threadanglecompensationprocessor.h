#pragma once

#include "idatapostprocessor.h"

// Multiplies every x (column 0) by cos(angle) for a thread traced at an angle (degrees);
// named "Angle " + angle.
class ThreadAngleCompensationProcessor : public IDataPostProcessor
{
public:
    explicit ThreadAngleCompensationProcessor(double angle);
    void process(TraceData& data) override;

    double angle;
};
