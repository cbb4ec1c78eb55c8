#pragma once

#include "devicetiming.h"

// Timer lengths for tests against the simulated instrument: the first search at once, short
// retries and read slices, so no test waits for the application's 1 s and 10 s.
inline DeviceTiming fastTiming()
{
    DeviceTiming t;
    t.firstSearchMs = 10;
    t.retrySearchMs = 200;
    t.identifyWaitMs = 600;
    t.readTimeoutMs = 200;
    t.writeTimeoutMs = 200;
    t.readSliceMs = 50;
    return t;
}
