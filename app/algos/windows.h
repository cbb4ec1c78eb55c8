#pragma once

#include "tracedata.h"

#include <vector>

namespace Algos
{

// One sampling-length window: n points read through x and y. When the window's points are one
// run of the profile it points into the profile, otherwise into its own copies.
struct WindowView {
    const double* x = nullptr;
    const double* y = nullptr;
    int n = 0;
    std::vector<double> ownX, ownY;
};

// The windows of the sampling-length split (see splitBySamplingLength) as views.
std::vector<WindowView> samplingWindows(const TraceData& profile, double cutoff);

} // namespace Algos
