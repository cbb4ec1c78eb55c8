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

// The application's timer lengths without its port search (the first one an hour away), for
// windows that own a Device the test never lets search.
inline DeviceTiming quietTiming()
{
    DeviceTiming t;
    t.firstSearchMs = 3600000;
    return t;
}
