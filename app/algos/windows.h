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

// Number of whole sampling lengths (0 to 5) in a span of x.
int samplingLengthCountOfSpan(double span, double cutoff);

// Number k of sampling-length windows over a span of x and the gap between neighbours: up to
// five windows spread evenly, the first starting at the first point and, for k ≥ 2, the last
// ending at the last point.
struct WindowLayout {
    int k = 1;
    double gap = 0;
};
WindowLayout windowLayout(double span, double cutoff);

// The windows of the sampling-length split (see splitBySamplingLength) as views.
std::vector<WindowView> samplingWindows(const TraceData& profile, double cutoff);

} // namespace Algos
