#pragma once

#include "tracedata.h"

#include <QVector>
#include <functional>

// The cut-off search of the roughness measurements: filter the stretch with a cut-off, compute
// the parameter, ask the standard which cut-off belongs to that value, and go on until the
// standard agrees or repeats itself.

// The parameter (Ra, Rz, …) of a profile (µm) for a cut-off (µm).
using RoughnessParameter = std::function<double(const TraceData& profile, double cutoff)>;
// The standard cut-off (µm) for a parameter value; 0 when the standard is unknown.
using StandardCutoff = std::function<int(double value)>;

struct RoughnessSearch {
    bool found = false;    // a value was measured
    double value = 0.0;    // the parameter with the last cut-off used
    double cutoff = 0.0;   // that cut-off (µm)
    QVector<double> tried; // every cut-off the search tried, in order, 800 first
};

// Runs the search on a two-column profile (x, height in µm) from λc 800 µm, each pass filtering
// the previous pass's result with Algos::gaussFilter(λc, λs by the short cut-off rule). No
// result when a profile is shorter than 2·λc, the value rounds to 0.0000, the value is not
// finite, or the standard gives no cut-off (0).
RoughnessSearch searchRoughnessCutoff(TraceData profile, const RoughnessParameter& parameter,
                                      const StandardCutoff& standardCutoff);
